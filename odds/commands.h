#pragma once

#include "odds/options.h"

#include <ostream>

// Each command's output for the options, written to Out; cards or numbers that do not fit
// together are a TUsageError.
void RunHand(const TOptions& Options, std::ostream& Out);
void RunTable(const TOptions& Options, std::ostream& Out);
void RunGame(const TOptions& Options, std::ostream& Out);
void RunStrategy(const TOptions& Options, std::ostream& Out);
void RunCensus(const TOptions& Options, std::ostream& Out);
void RunRounds(const TOptions& Options, std::ostream& Out);
