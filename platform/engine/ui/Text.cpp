/*
 * Holds a label's properties and exposes them by name, with checked setters that log an error and
 * keep the old size or style when given a bad number.
 */
#include "platform/engine/ui/Text.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Inherit<Graphic>()
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize_)
      .Field("alignment", &Text::alignment_)
      .Field("fontStyle", &Text::fontStyle_)
      .Op("SetText", &Text::SetText)
      .Op("SetFontSize", &Text::SetFontSize)
      .Op("SetFontStyle", &Text::SetFontStyleNumber);
}

void Text::SetFontStyleNumber(int style) {
  // Tested before the cast below, since the enum type itself would hold other numbers without
  // complaint.
  if (style != static_cast<int>(FontStyle::Normal) && style != static_cast<int>(FontStyle::Bold)) {
    Log::Error("Text on \"{}\": font style {} is neither 0 (normal) nor 1 (bold); kept {}",
               gameObject().name, style, fontStyle_ == FontStyle::Bold ? "bold" : "normal");
    return;
  }
  fontStyle_ = static_cast<FontStyle>(style);
}

void Text::SetFontSize(int size) {
  // Zero and negative sizes stop here; 1 is the smallest accepted.
  if (size < 1) {
    Log::Error("Text on \"{}\": font size {} is below 1; kept {}", gameObject().name, size,
               fontSize_);
    return;
  }
  fontSize_ = size;
}

}  // namespace engine
