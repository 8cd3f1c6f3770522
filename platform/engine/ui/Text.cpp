#include "platform/engine/ui/Text.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

void Text::Describe(TypeBuilder<Text>& t) {
  t.Inherit<Graphic>()
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize_)
      .Field("alignment", &Text::alignment_)
      .Op("SetText", &Text::SetText)
      .Op("SetFontSize", &Text::SetFontSize);
}

void Text::SetFontSize(int size) {
  if (size < 1) {
    Log::Error("Text on \"{}\": font size {} is below 1; kept {}", gameObject().name, size,
               fontSize_);
    return;
  }
  fontSize_ = size;
}

}  // namespace engine
