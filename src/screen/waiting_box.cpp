/*
 * Saves the pixels under a centred box, draws one line of text there and later puts them back; the
 * saved bytes also tell Hide whether a box is up.
 */
#include "screen/waiting_box.h"

#include "screen/graphics.h"
#include "screen/host/host.h"

void WaitingBox::Show(const std::string& text) {
  if (!GraphicsActive()) return;
  const int w = static_cast<int>(text.size()) * 8 + 12;
  x1_ = (GetMaxX() - w) / 2;
  const int x2 = x1_ + w;
  under_.resize(ImageSize(x1_, Top, x2, Bottom));
  GetImage(x1_, Top, x2, Bottom, under_.data());
  // The game's drawing colour is put back after the text.
  const int colour = GetColor();
  SetFillStyle(SolidFill, 0);
  Bar(x1_, Top, x2, Bottom);
  SetColor(215);
  OutTextXY(x1_ + 6, Top + 4, text);
  SetColor(colour);
  CurrentHost().Poll();
}

void WaitingBox::Hide() {
  if (under_.empty() || !GraphicsActive()) return;
  PutImage(x1_, Top, under_.data(), NormalPut);
  under_.clear();
}
