#pragma once
// The game's sprite looks: every sprite name the game's scenes use, registered with the engine's
// sprite registry (engine/ui/SpriteRegistry.h) at start-up.  Names are matched whole and exactly:
//   background                          -> vertical gradient, lighter at the top
//   rect                                -> plain rectangle
//   rounded                             -> rectangle with slightly rounded corners
//   button                              -> rounded rectangle (round corners)
//   panel, card                         -> rounded card
//   bar                                 -> pill
//   outline                             -> rounded outline
//   circle                              -> flat circle
//   ball                                -> shaded circle with a gloss spot
//   tube                                -> glass tube, round at the bottom, open at the top
//   coin, star, heart, lock, gem        -> coin, five-pointed star, heart, padlock, diamond
//   arrow_right, arrow_left, arrow_up, arrow_down -> arrow pointing that way
//   close, check, plus, play, gear      -> cross, check mark, plus sign, triangle, gear
//   Setting_SoundOn/Off, Setting_VibrationOn/Off -> a switch, on or off;  star_off -> an empty star
//   diamond, left                       -> the ticket counter's gem and the back arrow
// the store's packages and badges and the switches (Scenes/StoreFigures.h), and the patterned balls
// of the ball themes (Scenes/BallFigures.h), each a ball in the image's colour.  The rectangles, cards, bars and the tube stretch with their image; the other figures
// keep their shape (drawn in the square of the smaller half size) when the image asks for it.
//
//   RegisterGameSprites();   // once, before the first frame is drawn (GameBoot does it)
#include <string>
#include <string_view>
#include <vector>

// Registers every look above; calling it again changes nothing.
void RegisterGameSprites();
// The names RegisterGameSprites registers, in order.
const std::vector<std::string>& GameSpriteNames();
// Looks that paint only a band along their edge (outline, star_off), and looks that point at
// something (the arrows): what lies inside a frame stays seen, a pointer overlaps its target.
bool IsFrameSprite(std::string_view name);
bool IsPointerSprite(std::string_view name);
