#include <filesystem>
#include <fstream>
#include <sstream>

#include "assetgen.h"
#include "imagefile/palette_writer.h"
#include "pictures.h"

namespace {

using namespace art;

// Dither steps: the menu scene has a palette fitted to it and needs only a touch; the game
// pictures share the fixed cube and its few ramps and need a little more.
constexpr float MenuDither = 5, GameDither = 9, IconDither = 6;

struct Writer {
  std::filesystem::path dir;
  std::string& error;

  bool Picture(const std::string& name, const art::Picture& picture, const Rgb8Palette& palette) {
    const std::string path = (dir / name).string();
    if (!WritePcx(path, picture.width, picture.height, picture.pixels, palette)) {
      error = "cannot write " + path;
      return false;
    }
    return true;
  }
  bool Palette(const std::string& name, const Rgb8Palette& palette) {
    const std::string path = (dir / name).string();
    if (!WritePalette(path, palette)) {
      error = "cannot write " + path;
      return false;
    }
    return true;
  }
};

art::Picture Rows(const art::Picture& p, int x, int y, int w, int h) {
  art::Picture out{w, h, {}};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.pixels.push_back(p.At(x + i, y + j));
  return out;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// An icon name is a plain file name in the picture folder.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name != "." && name != "..";
}

}  // namespace

bool GenerateAssets(const std::string& outDir, const std::string& assetsDir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  Writer out{outDir, error};

  // The main menu: one scene cut into two halves, and the plate of the boxes.
  const Canvas scene = PaintTitleScene();
  const Canvas plate = PaintMenuPlate();
  const Rgb8Palette menuPalette = MenuPalette({&scene, &plate});
  Quantizer menu(menuPalette, PictureEntries());
  const art::Picture sceneP = menu.Reduce(scene, MenuDither);
  if (!out.Palette("menu.pal", menuPalette) ||
      !out.Picture("menutop.pcx", Rows(sceneP, 0, 0, 640, 240), menuPalette) ||
      !out.Picture("menubot.pcx", Rows(sceneP, 0, 240, 640, 240), menuPalette) ||
      !out.Picture("menuback.pcx", menu.Reduce(plate, MenuDither), menuPalette))
    return false;

  // The game screens.
  const Rgb8Palette gamePalette = GamePalette();
  Quantizer game(gamePalette, PictureEntries());
  Quantizer panels(gamePalette, PanelEntries());
  // One texture for both panel halves, so that the lower one carries on where the upper ends.
  const art::Picture panel = panels.Reduce(PaintPanelTexture(640, 481, 1), GameDither);
  const art::Picture bar = game.Reduce(PaintStatusBar(), GameDither);
  if (!out.Palette("game.pal", gamePalette) ||
      !out.Picture("backtop.pcx", Rows(panel, 0, 0, 640, 241), gamePalette) ||
      !out.Picture("backbot.pcx", Rows(panel, 0, 240, 640, 241), gamePalette) ||
      !out.Picture("frame.pcx", game.Reduce(PaintFrame(), GameDither), gamePalette) ||
      !out.Picture("bar.pcx", bar, gamePalette) ||
      // The guidance fuel display is wiped with exactly the bar underneath it.
      !out.Picture("guibar.pcx", Rows(bar, 354, 1, 142, 13), gamePalette) ||
      !out.Picture("weplist.pcx", game.Reduce(PaintWeaponList(), GameDither), gamePalette) ||
      !out.Picture("l_arrow.pcx", game.Reduce(PaintArrow(false), GameDither), gamePalette) ||
      !out.Picture("r_arrow.pcx", game.Reduce(PaintArrow(true), GameDither), gamePalette))
    return false;

  // Icons, named as the lists name them.
  const std::filesystem::path assets(assetsDir);
  for (auto [file, kind] :
       {std::pair{"wep.txt", IconKind::Weapon}, std::pair{"item.txt", IconKind::Item}}) {
    const std::filesystem::path path = assets / file;
    if (!std::filesystem::exists(path, ec)) continue;
    for (const IconRecord& icon : ReadIconList(ReadText(path), kind)) {
      if (!PlainFileName(icon.file)) continue;
      if (!out.Picture(icon.file, game.Reduce(PaintIcon(icon), IconDither), gamePalette))
        return false;
    }
  }
  return true;
}
