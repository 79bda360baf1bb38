#include "art/drawing.h"

#include <png.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Written by libpng itself rather than Qt, to choose the row filter: the game reads every
// picture afresh at each show, and rows left unfiltered decode in less than half the time
// of Qt's adaptive choice (Paeth on half the rows), at a smaller size for these flat colours.
// That keeps a click of 25 pictures within its 2 ms.
// Rgba in QImage::Format_RGBA8888. Nothing here needs destroying, as libpng's errors jump
// back past it.
bool WritePng(const QImage& Rgba, std::FILE* File) {
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = Png != nullptr ? png_create_info_struct(Png) : nullptr;
    if (Info == nullptr || setjmp(png_jmpbuf(Png)) != 0) {
        png_destroy_write_struct(&Png, &Info);
        return false;
    }
    png_init_io(Png, File);
    png_set_IHDR(Png, Info, png_uint_32(Rgba.width()), png_uint_32(Rgba.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(Png, 9);
    png_write_info(Png, Info);
    for (int y = 0; y < Rgba.height(); ++y) {
        png_write_row(Png, Rgba.constScanLine(y));
    }
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    return true;
}

bool Save(const QImage& Image, const QString& Path) {
    std::FILE* File = std::fopen(QFile::encodeName(Path).constData(), "wb");
    const bool Written =
        File != nullptr && WritePng(Image.convertToFormat(QImage::Format_RGBA8888), File);
    if (File == nullptr || std::fclose(File) != 0 || !Written) {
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
