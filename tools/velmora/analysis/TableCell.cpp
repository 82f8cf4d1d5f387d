/*
 * Fits a UTF-8 name into a table column of fixed width, counted in terminal columns and not in
 * bytes. The text is first split into pieces, each a character or an escape with its own width.
 * The cell is then built from whole pieces, shortened in the middle if they do not fit, and padded
 * with spaces.
 */
#include "TableCell.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace velmora::analysis
{
namespace
{
// Columns a terminal gives a character: two for the wide East Asian ranges, one otherwise
// (combining marks are rare in file names and counted as one).
int columnsOf (juce::juce_wchar c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                      || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                      || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

struct Piece
{
    juce::String text;
    int columns;
};

std::vector<Piece> escapedPieces (const std::string& utf8)
{
    std::vector<Piece> pieces;
    const auto text = juce::String::fromUTF8 (utf8.c_str(), (int) utf8.size());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Control characters such as a newline would break the row or act on the terminal, so they
        // are spelled out: 0x1B becomes \x1b and takes four columns.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        {
            const auto escaped = c == '\n' ? juce::String ("\\n") : c == '\t' ? juce::String ("\\t")
                                                                             : "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2);
            pieces.push_back ({ escaped, escaped.length() });
        }
        else
            pieces.push_back ({ juce::String::charToString (c), columnsOf (c) });
    }
    return pieces;
}
} // namespace

std::string tableCell (const std::string& utf8, int width)
{
    const auto pieces = escapedPieces (utf8);
    int total = 0;
    for (const auto& piece : pieces)
        total += piece.columns;

    const int room = width - 1; // a space between columns
    juce::String cell;
    int used = 0;
    if (total <= room)
    {
        for (const auto& piece : pieces)
            cell += piece.text;
        used = total;
    }
    else
    {
        // The start and the end, with "..." between: the end is where takes are numbered.
        const int tailRoom = (room - 3) / 2 + (room - 3) % 2, headRoom = room - 3 - tailRoom;
        size_t head = 0;
        for (int columns = 0; head < pieces.size() && columns + pieces[head].columns <= headRoom; ++head)
        {
            columns += pieces[head].columns;
            cell += pieces[head].text;
            used += pieces[head].columns;
        }
        juce::String tail;
        int tailUsed = 0;
        // Stopping at head keeps a piece from appearing at both ends. A wide character that does
        // not fit is left out whole, and the padding makes up the column.
        for (size_t i = pieces.size(); i > head && tailUsed + pieces[i - 1].columns <= tailRoom; --i)
        {
            tail = pieces[i - 1].text + tail;
            tailUsed += pieces[i - 1].columns;
        }
        cell += "..." + tail;
        used += 3 + tailUsed;
    }
    // One space is added even when the dots alone fill the cell, as at a width of 3.
    return (cell + juce::String::repeatedString (" ", std::max (1, width - used))).toStdString();
}
} // namespace velmora::analysis
