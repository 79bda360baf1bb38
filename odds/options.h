#pragma once

#include "odds/lookup.h"
#include "odds/rounds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for: the command, its other words (the cards of hand and
// table) and the value of each option.
struct TOptions {
    std::string Command;
    std::vector<std::string> Words;
    std::vector<std::string> Seen;
    std::vector<std::string> Back;
    int32_t Packs = 1;
    TRules Rules = TRules::Game;
    TPayTable Pays = GamePays();
    int32_t Threads = 0; // 0: one per processor
    std::optional<int32_t> Left;
    std::optional<int32_t> Before;
    std::optional<int32_t> Lines;
    bool Card = false;
    std::optional<int32_t> Hands;
    TPlay Play = TPlay::Fresh;
    std::optional<int32_t> Rounds;
    std::optional<int32_t> Seed;
    uint32_t Given = 0; // a bit for each option given, in the order of the table
};

// A command line that cannot be run: its message is shown and the program exits 2.
struct TUsageError {
    std::string Message;
};

// The command and the options of the command line, checked against each other.
TOptions ParseOptions(int argc, char** argv);

// The text of --help.
std::string UsageText();
