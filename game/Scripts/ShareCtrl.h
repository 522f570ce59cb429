#pragma once
// ShareCtrl: the share sheet with the game's subject, text and store address.  The source only
// names the caller ("TrophyRoom", "Setting"); what is shared is the same.
#include <string>

class ShareCtrl {
public:
    static constexpr const char* SUBJECT = "This is my game: Glintora - Puzzle";
    static std::string ShareText();
    static void ShareGame(const std::string& source);
};
