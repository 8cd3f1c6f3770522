#pragma once
// A label. Labels let touches through unless told otherwise, so a caption or a balance drawn over
// the play view never swallows a tap meant for what lies under it.

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
  KC_TYPE(Text)

  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  // The weight the letters are drawn in; a font without a bold face draws Bold as Normal.
  enum class FontStyle { Normal, Bold };

  static void Describe(TypeBuilder<Text>& t);

  Text() : Graphic(false) {}
  explicit Text(std::string text) : Graphic(false), text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // In canvas units; at least 1 (a smaller size is refused with an error).
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  Alignment alignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  // The same by number, as scripts and bindings give it: 0 normal, 1 bold; any other number is
  // refused with an error and the style is kept.
  void SetFontStyleNumber(int style);

 private:
  std::string text_;
  int fontSize_ = 36;
  FontStyle fontStyle_ = FontStyle::Normal;
  Alignment alignment_ = Alignment::MiddleCenter;
};

}  // namespace engine
