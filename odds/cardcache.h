#pragma once

#include "odds/strategy.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The settings and the program's version, as a kept card names them.
std::string CardKey(const TCardSettings& Settings);

// A card as a file holds it: its key, its lines, and a check sum of them.
std::string CardText(const TCardSettings& Settings, const std::vector<TLine>& Lines);
// The lines of a card file made by CardText for these settings; none when the text is
// anything else: damaged, cut short, for other settings or another version.
std::optional<std::vector<TLine>> ParseCard(std::string_view Text, const TCardSettings& Settings);

// Where made cards are kept: $XDG_CACHE_HOME/vantrel-odds, by default ~/.cache/vantrel-odds;
// empty when neither folder can be named.
std::string CardFolder();

// A card in the program itself, made when it was built.
struct TBuiltinCard {
    std::string_view Key;
    std::string_view Text;
};

// Whether the settings' card is one of those built in.
bool IsBuiltin(const TCardSettings& Settings, std::span<const TBuiltinCard> Builtin);

struct TFoundCard {
    std::vector<TLine> Lines;
    std::string Kept;    // the file that holds it, if any
    std::string Problem; // a kept card refused, or a card that could not be kept
};

// The card for the settings: built in, else kept in Folder, else made by Make and kept there
// (when Folder is not empty). A kept card that cannot be read as ParseCard reads it is made
// again and replaces it; files are read only when regular and small, and written whole or
// not at all.
TFoundCard FindCard(const TCardSettings& Settings, std::span<const TBuiltinCard> Builtin,
                    const std::string& Folder, const std::function<std::vector<TLine>()>& Make);
// Keeps a card made for the settings in Folder; the problem, if it could not.
std::string KeepCard(const TCardSettings& Settings, const std::vector<TLine>& Lines,
                     const std::string& Folder);
