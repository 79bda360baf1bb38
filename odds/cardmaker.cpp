// Makes the cards of the game's own settings at build time, so that the analyzer answers
// `hand --card` for them at once: writes the C++ source of BuiltinCards().
#include "odds/cardcache.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vantrel_cardmaker OUTPUT.cpp\n";
        return 2;
    }
    const auto Threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    std::string Source = "#include \"odds/builtincards.h\"\n\n"
                         "std::span<const TBuiltinCard> BuiltinCards() {\n"
                         "    static const TBuiltinCard Cards[] = {\n";
    for (const int32_t Packs : {1, 2}) {
        TCardSettings Settings;
        Settings.Packs = Packs;
        const std::string Text = CardText(Settings, LinesOf(MakeCard(Settings, Threads, {})));
        Source += "        {\"" + CardKey(Settings) + "\",\n         R\"(" + Text + ")\"},\n";
    }
    Source += "    };\n    return Cards;\n}\n";
    // Written whole and then put in place, so that a failed run leaves no half a file.
    const std::string Temporary = std::string(argv[1]) + ".part";
    std::ofstream Out(Temporary);
    Out << Source;
    Out.close();
    if (!Out || std::rename(Temporary.c_str(), argv[1]) != 0) {
        std::cerr << "vantrel_cardmaker: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
