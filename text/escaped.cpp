/*
 * Copies text one UTF-16 unit at a time, replacing control characters and line or paragraph
 * separators with escapes. Backslashes pass unchanged, so distinct inputs can give the same
 * output.
 */
#include "text/escaped.h"

QString Escaped(const QString& Text) {
    QString Shown;
    for (const QChar Char : Text) {
        const char16_t Code = Char.unicode();
        const QChar::Category Kind = Char.category();
        if (Kind != QChar::Other_Control && Kind != QChar::Separator_Line &&
            Kind != QChar::Separator_Paragraph) {
            Shown += Char;
        } else if (Code == '\t' || Code == '\n' || Code == '\r') {
            Shown += Code == '\t' ? "\\t" : Code == '\n' ? "\\n" : "\\r";
        } else if (Code < 0x100) {
            // Zero-padded to two digits: NUL becomes \x00.
            Shown += QString("\\x%1").arg(uint(Code), 2, 16, QChar('0'));
        } else {
            Shown += QString("\\u%1").arg(uint(Code), 4, 16, QChar('0'));
        }
    }
    return Shown;
}
