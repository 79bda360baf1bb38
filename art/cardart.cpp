/*
 * Command-line tool that draws either a whole deck or a list of icons and saves them as PNG files.
 * main picks the mode from the arguments and checks the font before anything is drawn. Each step
 * returns false at its first failure, which stops the rest and ends in exit code 1; wrong
 * arguments give 2. Files saved before a failure stay on the disk.
 */
#include "art/drawing.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

bool Save(const QImage& Image, const QString& Path) {
    if (!Image.save(Path, "PNG")) {
        std::fprintf(stderr, "vantrel_cardart: cannot write %s\n", qPrintable(Path));
        return false;
    }
    return true;
}

// Each picture and its twin at twice the size.
bool WritePicture(const QDir& Dir, int Number, const std::function<QImage(int)>& Draw) {
    const QString Name = QString::fromStdString(PictureFileName(Number));
    const QString Twin = QString::fromStdString(TwinFileName(Number));
    return Save(Draw(1), Dir.filePath(Name)) && Save(Draw(2), Dir.filePath(Twin));
}

bool WriteDeck(const QString& Folder) {
    if (!QDir().mkpath(Folder)) {
        std::fprintf(stderr, "vantrel_cardart: cannot create %s\n", qPrintable(Folder));
        return false;
    }
    const QDir Dir(Folder);
    for (int32_t Suit = 0; Suit < 4; ++Suit) {
        for (int32_t Value = 2; Value <= 14; ++Value) {
            const TCard Card{Suit, Value};
            if (!WritePicture(Dir, CardNumber(Card),
                              [&](int Scale) { return DrawFace(Card, Scale); })) {
                return false;
            }
        }
    }
    // The loops above save 4 x 13 faces; with the back that is 53 pictures, each saved twice.
    return WritePicture(Dir, BackNumber, DrawBack);
}

bool WriteIcons(const QList<std::pair<int, QString>>& Icons) {
    for (const auto& [Size, Path] : Icons) {
        const QString Folder = QFileInfo(Path).path();
        if (!QDir().mkpath(Folder)) {
            std::fprintf(stderr, "vantrel_cardart: cannot create %s\n", qPrintable(Folder));
            return false;
        }
        if (!Save(DrawIcon(Size), Path)) {
            return false;
        }
    }
    return true;
}

// The rank letters are taken from this font; a stand-in would change every picture.
bool HaveRankFont() {
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setBold(true);
    // QFontInfo tells which font was really matched, while QFont would just repeat the family
    // asked for.
    if (QFontInfo(Font).family() != QLatin1String("DejaVu Sans")) {
        std::fprintf(stderr, "vantrel_cardart: the font DejaVu Sans Bold is missing "
                             "(Debian package fonts-dejavu-core)\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // Must be set before QGuiApplication is constructed, which loads the platform plugin.
        // Offscreen needs no display; a platform chosen by the caller is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments();
    bool Ok = false;
    // Refusing a leading dash keeps a mistyped option from becoming a folder name.
    if (Args.size() == 2 && !Args[1].startsWith('-')) {
        Ok = HaveRankFont() && WriteDeck(Args[1]);
    } else if (Args.size() >= 4 && Args.size() % 2 == 0 && Args[1] == QLatin1String("--icons")) {
        // The count includes the program name, so one icon makes 4 arguments and two make 6; an
        // odd count means a size without its file.
        QList<std::pair<int, QString>> Icons;
        for (qsizetype i = 2; i < Args.size(); i += 2) {
            // Every size is checked before the first icon is drawn, so a bad one writes nothing.
            const int Size = Args[i].toInt(&Ok);
            if (!Ok || Size < 1 || Size > 1024) {
                std::fprintf(stderr, "vantrel_cardart: no icon size: %s\n", qPrintable(Args[i]));
                return 2;
            }
            Icons.append({Size, Args[i + 1]});
        }
        Ok = HaveRankFont() && WriteIcons(Icons);
    } else {
        std::fprintf(stderr, "usage: vantrel_cardart DECK_DIR | --icons SIZE FILE...\n");
        return 2;
    }
    return Ok ? 0 : 1;
}
