/*
 * Finds the lines of a card for given settings, trying the texts built into the program, then a
 * file in a cache folder, and at last computing them and storing the result. FindCard drives this.
 * Built-in and stored texts alike go through ParseCard, which accepts just the layout CardText
 * writes, so the two must change together. A key made of the version and the settings ties a text
 * to what it was made for, and the file name is made of the same values. Trouble with reading or
 * storing comes back as a message beside the lines, so the caller still gets a card.
 */
#include "odds/cardcache.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A card of 1024 lines and the last takes some 30 KB.
constexpr size_t MostBytes = 64 << 10;
constexpr size_t MostLines = 1025;

constexpr std::string_view Head = "vantrel-odds card\n";

// FNV-1a: damage, not tampering, is what it is there to find.
uint64_t CheckSum(std::string_view Text) {
    uint64_t Sum = 14695981039346656037ull;
    for (const char Char : Text) {
        Sum = (Sum ^ static_cast<unsigned char>(Char)) * 1099511628211ull;
    }
    return Sum;
}

// Fills from the last digit backwards, so short values get leading zeros: Hex(31, 8) gives
// 0000001f. Bits beyond the given number of digits would be dropped.
std::string Hex(uint64_t Value, size_t Digits) {
    std::string Text(Digits, '0');
    for (size_t i = Digits; i-- > 0; Value >>= 4) {
        Text[i] = "0123456789abcdef"[Value & 15];
    }
    return Text;
}

// Takes exactly eight lower-case digits, as Hex writes them, so a value has one accepted spelling
// and cannot overflow the 32 bits.
std::optional<uint32_t> ParseHex(std::string_view Text) {
    if (Text.size() != 8) {
        return std::nullopt;
    }
    uint32_t Value = 0;
    for (const char Char : Text) {
        const auto Digit = std::string_view("0123456789abcdef").find(Char);
        if (Digit == std::string_view::npos) {
            return std::nullopt;
        }
        Value = Value << 4 | static_cast<uint32_t>(Digit);
    }
    return Value;
}

// The loop stops above CatNothing, so the pay of that category is part of neither the key nor the
// file name.
std::string PaysText(const TPayTable& Pays) {
    std::string Text;
    for (int32_t c = CategoryCount - 1; c > CatNothing; --c) {
        Text += (Text.empty() ? "" : ",") + std::to_string(Pays[static_cast<size_t>(c)]);
    }
    return Text;
}

std::string LinesText(const TCardSettings& Settings) {
    return Settings.Lines ? std::to_string(*Settings.Lines) : "all";
}

std::string FileName(const TCardSettings& Settings) {
    return std::string("card-") + VANTREL_VERSION + "-" + std::to_string(Settings.Packs) + "-" +
           (Settings.Rules == TRules::Game ? "game" : "standard") + "-" + PaysText(Settings.Pays) +
           "-" + LinesText(Settings);
}

std::string Reason(int Error) {
    return std::strerror(Error);
}

// The whole of a regular file of at most MostBytes, or why not.
std::optional<std::string> ReadSmallFile(const std::string& Path, std::string& Problem) {
    // Not through a symbolic link, and never waiting on a pipe or a device.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A missing file is the ordinary case of a card not made yet: it leaves Problem empty, and
    // FindCard then reports nothing.
    if (Fd < 0) {
        Problem = errno == ENOENT ? "" : Reason(errno);
        return std::nullopt;
    }
    struct stat Status{};
    std::string Text;
    // Asked of the open descriptor, not the path, so the file that is checked is the one that is
    // read.
    if (::fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode)) {
        Problem = "not a regular file";
    } else if (static_cast<uint64_t>(Status.st_size) > MostBytes) {
        Problem = "too large";
    } else {
        // Read one byte past the most, so that a file grown since is refused too.
        Text.resize(MostBytes + 1);
        size_t Got = 0;
        while (Got < Text.size()) {
            const ssize_t Read = ::read(Fd, Text.data() + Got, Text.size() - Got);
            if (Read < 0 && errno == EINTR) {
                continue;
            }
            if (Read <= 0) {
                // A read of 0 is the end of the file and no problem; an empty file is returned as
                // empty text, which ParseCard then refuses.
                Problem = Read < 0 ? Reason(errno) : "";
                break;
            }
            Got += static_cast<size_t>(Read);
        }
        Text.resize(Got);
        if (Problem.empty() && Got > MostBytes) {
            Problem = "too large";
        }
    }
    ::close(Fd);
    if (!Problem.empty()) {
        return std::nullopt;
    }
    return Text;
}

// Makes the folder and those above it that are missing, for this user alone.
bool MakeFolders(const std::string& Folder) {
    // The search starts at 1 to pass over the leading slash, which would give an empty name. For
    // /a/b it makes /a, then finds no further slash and makes /a/b. On failure errno is left for
    // the caller to report.
    for (size_t End = Folder.find('/', 1);; End = Folder.find('/', End + 1)) {
        const std::string Part = Folder.substr(0, End);
        if (::mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (End == std::string::npos) {
            return true;
        }
    }
}

} // namespace

std::string CardKey(const TCardSettings& Settings) {
    std::ostringstream Key;
    Key << VANTREL_VERSION << " packs " << Settings.Packs << " rules "
        << (Settings.Rules == TRules::Game ? "game" : "standard") << " pays "
        << PaysText(Settings.Pays) << " lines " << LinesText(Settings);
    return Key.str();
}

// A line is "line ", eight hex digits, a space and the tie word; ParseCard relies on these fixed
// columns. The check sum covers everything before its own line, the head and the key included.
std::string CardText(const TCardSettings& Settings, const std::vector<TLine>& Lines) {
    std::string Text = std::string(Head) + "key " + CardKey(Settings) + "\n";
    for (const TLine& Line : Lines) {
        Text += "line " + Hex(Line.Kind.Code(), 8) +
                (Line.Tie == TTie::Lowest ? " lowest\n" : " highest\n");
    }
    return Text + "check " + Hex(CheckSum(Text), 16) + "\n";
}

std::optional<std::vector<TLine>> ParseCard(std::string_view Text, const TCardSettings& Settings) {
    const std::string KeyLine = "key " + CardKey(Settings) + "\n";
    if (Text.size() > MostBytes || !Text.starts_with(Head) ||
        Text.substr(Head.size()).substr(0, KeyLine.size()) != KeyLine) {
        return std::nullopt;
    }
    // The last "check " must begin a line, and the rest of the text must equal the line computed
    // anew, so nothing may follow the sum. Testing for 0 first keeps Check - 1 inside the text.
    const size_t Check = Text.rfind("check ");
    if (Check == std::string_view::npos || Check == 0 || Text[Check - 1] != '\n' ||
        Text.substr(Check) != "check " + Hex(CheckSum(Text.substr(0, Check)), 16) + "\n") {
        return std::nullopt;
    }
    std::vector<TLine> Lines;
    // What is left between the key and the check line ends in a newline, as tested above, so the
    // search for the end of a row succeeds each time.
    for (std::string_view Rest =
             Text.substr(Head.size() + KeyLine.size(), Check - Head.size() - KeyLine.size());
         !Rest.empty();) {
        const size_t End = Rest.find('\n');
        const std::string_view Row = Rest.substr(0, End);
        Rest.remove_prefix(End + 1);
        // Fifteen characters are the 14 before the tie word and at least one of it, which makes
        // the fixed positions below valid to read.
        if (Row.size() < 15 || !Row.starts_with("line ") || Row[13] != ' ' ||
            Lines.size() == MostLines) {
            return std::nullopt;
        }
        const std::optional<uint32_t> Code = ParseHex(Row.substr(5, 8));
        const std::optional<TKind> Kind = Code ? TKind::FromCode(*Code) : std::nullopt;
        const std::string_view Tie = Row.substr(14);
        if (!Kind || (Tie != "lowest" && Tie != "highest")) {
            return std::nullopt;
        }
        Lines.push_back({*Kind, Tie == "lowest" ? TTie::Lowest : TTie::Highest});
    }
    // Every deal offers the last line, to discard everything.
    if (Lines.empty() || Lines.back().Kind != TKind{} ||
        (Settings.Lines && Lines.size() > static_cast<size_t>(*Settings.Lines) + 1)) {
        return std::nullopt;
    }
    return Lines;
}

// An unset variable and a relative path both become empty text, so each falls through to the next
// choice.
std::string CardFolder() {
    const auto Absolute = [](const char* Path) {
        return Path != nullptr && Path[0] == '/' ? std::string(Path) : std::string();
    };
    // A relative XDG_CACHE_HOME is to be ignored, as the XDG rules say.
    std::string Cache = Absolute(std::getenv("XDG_CACHE_HOME"));
    if (Cache.empty()) {
        const std::string Home = Absolute(std::getenv("HOME"));
        Cache = Home.empty() ? "" : Home + "/.cache";
    }
    return Cache.empty() ? "" : Cache + "/vantrel-odds";
}

std::string KeepCard(const TCardSettings& Settings, const std::vector<TLine>& Lines,
                     const std::string& Folder) {
    const std::string Text = CardText(Settings, Lines);
    const std::string Problem = "cannot keep the card in " + Folder + ": ";
    if (!MakeFolders(Folder)) {
        return Problem + Reason(errno);
    }
    // Written whole beside its place and then put there, so no reader sees half a card.
    std::string Temporary = Folder + "/." + FileName(Settings) + ".XXXXXX";
    // mkstemp writes the name it chose over the Xs, so Temporary names the real file for the
    // rename or unlink below. Being in the same folder, it can be renamed over an older card in
    // one step.
    const int Fd = ::mkstemp(Temporary.data());
    if (Fd < 0) {
        return Problem + Reason(errno);
    }
    std::string_view Rest = Text;
    int Error = 0;
    while (!Rest.empty() && Error == 0) {
        // A write may take only part of the text, so what was taken is cut off and the loop goes
        // on; an interrupted write is simply tried again.
        const ssize_t Written = ::write(Fd, Rest.data(), Rest.size());
        if (Written > 0) {
            Rest.remove_prefix(static_cast<size_t>(Written));
        } else if (Written < 0 && errno != EINTR) {
            Error = errno;
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on a
    // file without its contents.
    if (Error == 0 && ::fsync(Fd) != 0) {
        Error = errno;
    }
    // The file is closed even after an error, but the first error is the one reported.
    if (::close(Fd) != 0 && Error == 0) {
        Error = errno;
    }
    if (Error == 0 &&
        ::rename(Temporary.c_str(), (Folder + "/" + FileName(Settings)).c_str()) != 0) {
        Error = errno;
    }
    // The code was saved in Error, so unlink may change errno without spoiling the message.
    if (Error != 0) {
        ::unlink(Temporary.c_str());
        return Problem + Reason(Error);
    }
    return "";
}

// Compares keys only. FindCard also parses the text and goes on to the folder if that fails.
bool IsBuiltin(const TCardSettings& Settings, std::span<const TBuiltinCard> Builtin) {
    const std::string Key = CardKey(Settings);
    return std::any_of(Builtin.begin(), Builtin.end(),
                       [&](const TBuiltinCard& Card) { return Card.Key == Key; });
}

TFoundCard FindCard(const TCardSettings& Settings, std::span<const TBuiltinCard> Builtin,
                    const std::string& Folder, const std::function<std::vector<TLine>()>& Make) {
    const std::string Key = CardKey(Settings);
    for (const TBuiltinCard& Card : Builtin) {
        if (Card.Key == Key) {
            if (auto Lines = ParseCard(Card.Text, Settings)) {
                return {std::move(*Lines), "", ""};
            }
        }
    }
    TFoundCard Found;
    if (!Folder.empty()) {
        const std::string Path = Folder + "/" + FileName(Settings);
        std::string Problem;
        // Three outcomes: a good card returns at once, a missing file leaves Problem empty, and a
        // refused one sets it. After the last two the card is made below, and storing it replaces
        // a refused file.
        if (const auto Text = ReadSmallFile(Path, Problem)) {
            if (auto Lines = ParseCard(*Text, Settings)) {
                return {std::move(*Lines), Path, ""};
            }
            Problem = "damaged";
        }
        if (!Problem.empty()) {
            Found.Problem =
                "the card kept in " + Path + " is refused (" + Problem + "); made again";
        }
    }
    Found.Lines = Make();
    if (!Folder.empty()) {
        const std::string Problem = KeepCard(Settings, Found.Lines, Folder);
        Found.Kept = Problem.empty() ? Folder + "/" + FileName(Settings) : "";
        // Either message may be empty, and the separator is added only between two real ones. The
        // lines are returned even if they could not be kept.
        Found.Problem += (Found.Problem.empty() || Problem.empty() ? "" : "; ") + Problem;
    }
    return Found;
}
