// Shift, scale and the absolute/incremental conversions on the reader of NC rows.
#include "nc/nc_values.h"

#include "ncreader/nc_reader.h"
#include "store/line_store.h"
#include "store/undo.h"

#include <cstring>
#include <vector>

namespace vantor {

namespace {

constexpr int kRowRoom = kLineBufferSize - 1;

bool IsAxis(char letter) { return std::strchr("XYZABCUVW", letter) != nullptr; }
bool IsArcCentre(char letter) { return letter == 'I' || letter == 'J' || letter == 'K'; }

// A G code's number in tenths (90.1 is 901), or -1 when it is not a plain literal.
int GCodeTenths(std::string_view row, const Token &token) {
    if (token.letter != 'G' || !token.literal())
        return -1;
    // The common spellings (G1, G01, G90) without the decimal reader.
    const std::string_view v = TokenValue(row, token);
    if (v.size() <= 3) {
        int n = 0;
        bool digits = true;
        for (char c : v) {
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (digits)
            return n * 10;
    }
    DecimalLiteral literal;
    if (ParseDecimal(TokenValue(row, token), literal) != DecimalRead::Ok || literal.value.negative)
        return -1;
    Decimal tenths = RoundDecimal(literal.value, 1);
    if (!(tenths == literal.value))
        return -1;
    std::uint64_t m = tenths.magnitude;
    if (tenths.scale == 0)
        m *= 10;
    return m > 10000 ? -1 : static_cast<int>(m);
}

// What the rows read so far set: the distance mode, the arc centre mode and the position
// every axis reaches.
struct ModalState {
    bool absolute = true;
    bool incrementalCentre = true;
    bool positions = true; // followed only by the conversions
    Decimal position[26] = {};
};

// What one block says of itself before its words are read.
struct BlockModes {
    bool absolute = true;
    bool frozen = false; // G53, G10, G92 or a dwell: no word of the block changes
    int modeWord = -1;   // the token index of its G90 or G91
};

BlockModes ReadBlockModes(std::string_view row, const std::vector<Token> &tokens,
                          ModalState &state) {
    BlockModes modes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        switch (GCodeTenths(row, tokens[i])) {
        case 900:
            state.absolute = true;
            modes.modeWord = static_cast<int>(i);
            break;
        case 910:
            state.absolute = false;
            modes.modeWord = static_cast<int>(i);
            break;
        case 901:
            state.incrementalCentre = false;
            break;
        case 911:
            state.incrementalCentre = true;
            break;
        case 40:
        case 100:
        case 530:
        case 920:
            modes.frozen = true;
            break;
        default:
            break;
        }
    }
    modes.absolute = state.absolute;
    return modes;
}

// The row's axis words move the positions (rows above the range, and rows a pass leaves).
void FollowPositions(std::string_view row, const std::vector<Token> &tokens,
                     const BlockModes &modes, ModalState &state) {
    if (modes.frozen || !state.positions)
        return;
    for (const Token &token : tokens) {
        if (token.kind != TokenKind::Word || !token.literal() || !IsAxis(token.letter))
            continue;
        DecimalLiteral literal;
        if (ParseDecimal(TokenValue(row, token), literal) != DecimalRead::Ok)
            continue;
        Decimal &at = state.position[token.letter - 'A'];
        if (modes.absolute) {
            at = literal.value;
        } else if (auto sum = AddDecimals(at, literal.value)) {
            at = *sum;
        }
    }
}

// A row rebuilt from its text and replacements of some of its byte spans, in order.
class RowEdit {
  public:
    explicit RowEdit(std::string_view row) : row_(row) {}
    // Replaces row[offset, offset+length) by text; false when the row would not fit.
    bool Replace(size_t offset, size_t length, std::string_view text) {
        if (!Copy(offset))
            return false;
        if (length_ + text.size() > kRowRoom)
            return false;
        std::memcpy(out_ + length_, text.data(), text.size());
        length_ += text.size();
        read_ = offset + length;
        return true;
    }
    bool Finish() { return Copy(row_.size()); }
    std::string_view Text() const { return {out_, length_}; }
    bool Changed() const { return Text() != row_; }

  private:
    bool Copy(size_t to) {
        if (to < read_)
            return false; // an edit out of the row's order: the row is left as it is
        const size_t n = to - read_;
        if (length_ + n > kRowRoom)
            return false;
        std::memcpy(out_ + length_, row_.data() + read_, n);
        length_ += n;
        read_ = to;
        return true;
    }
    std::string_view row_;
    char out_[kLineBufferSize];
    size_t length_ = 0;
    size_t read_ = 0;
};

// Where a mode word is written into a row that has none: before its first word.
size_t ModeWordPlace(const std::vector<Token> &tokens) {
    for (const Token &token : tokens)
        if (token.kind == TokenKind::Word || token.kind == TokenKind::Keyword ||
            token.kind == TokenKind::Parameter || token.kind == TokenKind::Assignment)
            return token.offset;
    return tokens.empty() ? 0 : tokens.back().offset + tokens.back().length;
}

bool HasWord(const std::vector<Token> &tokens) {
    for (const Token &token : tokens)
        if (token.kind == TokenKind::Word)
            return true;
    return false;
}

class ValuePass {
  public:
    ValuePass(const ValuePassOptions &options) : o_(options) {
        for (char c : options.letters)
            if (c >= 'A' && c <= 'Z')
                selected_[c - 'A'] = true;
        toIncremental_ = o_.kind == ValuePassKind::AbsoluteToIncremental;
        converts_ = toIncremental_ || o_.kind == ValuePassKind::IncrementalToAbsolute;
        // The conversions read the program in the mode they convert from until it says
        // otherwise.
        state_.absolute = o_.kind != ValuePassKind::IncrementalToAbsolute;
        state_.positions = converts_;
    }

    void FollowRow(std::string_view row) {
        ReadNcRow(row, o_.dialect, tokens_);
        BlockModes modes = ReadBlockModes(row, tokens_, state_);
        FollowPositions(row, tokens_, modes, state_);
    }

    void BeginRange() { written_ = state_.absolute; }

    void PassRow(RowIndex row, ValuePassSummary &summary) {
        const RowText read = ReadRowText(row);
        ReadNcRow(read.Text, o_.dialect, tokens_);
        const bool incrementalCentre = state_.incrementalCentre; // before the block's own codes
        BlockModes modes = ReadBlockModes(read.Text, tokens_, state_);
        if (read.Overlong) {
            // Only the row's start was read: writing it back would cut the row.
            if (StoredRowHasSelectedWord(row, o_.letters.c_str()))
                ++summary.tooLongRows;
            FollowPositions(read.Text, tokens_, modes, state_);
            return;
        }
        RowEdit edit(read.Text);
        bool fits = true;
        int flipMode = -1;
        const bool target = !toIncremental_; // the output mode is absolute
        if (converts_ && modes.modeWord >= 0) {
            const Token &mode = tokens_[static_cast<size_t>(modes.modeWord)];
            const bool isAbsolute = GCodeTenths(read.Text, mode) == 900;
            if (isAbsolute != target) {
                flipMode = modes.modeWord; // rewritten in its place among the words below
                ++summary.modeWords;
            }
            written_ = target;
        }
        if (converts_ && modes.modeWord < 0 && written_ != target &&
            WillConvert(read.Text, modes)) {
            // The first converted row says the mode its values are now written in.
            fits = InsertMode(edit, target);
            written_ = target;
            ++summary.modeWords;
        }
        int words = 0;
        for (size_t i = 0; i < tokens_.size() && fits; ++i) {
            const Token &token = tokens_[i];
            if (static_cast<int>(i) == flipMode) {
                // "90" and "91" (with any zeros before them) differ in the last digit; the
                // edits go in the order of the row.
                std::string_view value = TokenValue(read.Text, token);
                fits = edit.Replace(token.valueOffset + value.size() - 1, 1, target ? "0" : "1");
                continue;
            }
            if (token.kind != TokenKind::Word || token.letter < 'A' || token.letter > 'Z' ||
                !selected_[token.letter - 'A'])
                continue;
            if (!token.literal()) {
                std::string_view value = TokenValue(read.Text, token);
                const char first = value.empty() ? 0 : value[value[0] == '-' || value[0] == '+'];
                if (first == '#' || first == 'R' || first == 'Q' || first == '$')
                    ++summary.parameters;
                else
                    ++summary.expressions;
                continue;
            }
            if (modes.frozen) {
                ++summary.machine;
                continue;
            }
            DecimalLiteral literal;
            const DecimalRead r = ParseDecimal(TokenValue(read.Text, token), literal);
            if (r != DecimalRead::Ok) {
                if (r == DecimalRead::TooLong)
                    ++summary.tooLongValues;
                continue;
            }
            std::optional<DecimalLiteral> result;
            if (!NewValue(token.letter, literal, modes, incrementalCentre, result, summary))
                continue;
            if (!result) {
                ++summary.tooLongValues;
                continue;
            }
            // A value that stays what it was keeps its spelling (-0 stays -0).
            if (o_.precision == kKeepDecimals && result->value == literal.value)
                continue;
            char text[kDecimalTextSize];
            const int n = FormatDecimal(*result, text);
            fits = edit.Replace(token.valueOffset, token.valueLength,
                                std::string_view(text, static_cast<size_t>(n)));
            ++words;
        }
        FollowPositions(read.Text, tokens_, modes, state_);
        if (!fits) {
            ++summary.tooLongRows;
            return;
        }
        if (!edit.Finish()) {
            ++summary.tooLongRows;
            return;
        }
        Write(row, edit, summary);
        summary.wordsChanged += words;
    }

    // After the range the program goes on in the mode it was read in: when the range now
    // ends in the other one, the next block with a word says so.
    void EndRange(RowIndex end, ValuePassSummary &summary) {
        if (!converts_ || written_ == state_.absolute)
            return;
        for (RowIndex row = end; row < Store.LastRow; ++row) {
            const RowText read = ReadRowText(row);
            if (read.Overlong)
                return;
            ReadNcRow(read.Text, o_.dialect, tokens_);
            if (!HasWord(tokens_))
                continue;
            ModalState probe = state_;
            if (ReadBlockModes(read.Text, tokens_, probe).modeWord >= 0)
                return;
            RowEdit edit(read.Text);
            if (InsertMode(edit, state_.absolute) && edit.Finish()) {
                Write(row, edit, summary);
                ++summary.modeWords;
            } else {
                ++summary.tooLongRows;
            }
            return;
        }
    }

  private:
    // Written before the row's first word, ahead of every other change of the row.
    bool InsertMode(RowEdit &edit, bool absolute) {
        return edit.Replace(ModeWordPlace(tokens_), 0, absolute ? "G90 " : "G91 ");
    }

    // Whether a conversion changes a word of the row.
    bool WillConvert(std::string_view row, const BlockModes &modes) const {
        if (modes.frozen || modes.absolute != toIncremental_)
            return false;
        for (const Token &token : tokens_)
            if (token.kind == TokenKind::Word && token.literal() && IsAxis(token.letter) &&
                selected_[token.letter - 'A'] && DecimalLiteralLength(TokenValue(row, token)) > 0)
                return true;
        return false;
    }

    // Whether the word changes, and its new value (none: too long).
    bool NewValue(char letter, const DecimalLiteral &literal, const BlockModes &modes,
                  bool incrementalCentre, std::optional<DecimalLiteral> &result,
                  ValuePassSummary &summary) {
        const bool distance = letter == 'R' || letter == 'Q' ||
                              (IsArcCentre(letter) && incrementalCentre) ||
                              (IsAxis(letter) && !modes.absolute);
        switch (o_.kind) {
        case ValuePassKind::Shift:
            if (distance) {
                ++summary.distances;
                return false;
            }
            result = ShiftedDecimal(literal, o_.amount, o_.precision);
            return true;
        case ValuePassKind::Scale:
            result = ScaledDecimal(literal, o_.amount, o_.precision);
            return true;
        case ValuePassKind::AbsoluteToIncremental:
            if (!IsAxis(letter) || !modes.absolute)
                return false;
            result = IncrementalDecimal(literal, running_[letter - 'A'], o_.precision);
            running_[letter - 'A'] = literal.value;
            return true;
        case ValuePassKind::IncrementalToAbsolute:
            if (!IsAxis(letter) || modes.absolute)
                return false;
            result = AbsoluteDecimal(literal, running_[letter - 'A'], o_.precision);
            if (auto sum = AddDecimals(running_[letter - 'A'], literal.value))
                running_[letter - 'A'] = *sum;
            return true;
        }
        return false;
    }

  public:
    // The conversions read positions word by word (two words of one axis in a block follow
    // each other); the state's positions are those before the row.
    void SyncRunning() {
        if (converts_)
            std::memcpy(running_, state_.position, sizeof running_);
    }

  private:
    void Write(RowIndex row, RowEdit &edit, ValuePassSummary &summary) {
        if (!edit.Changed())
            return;
        if (WriteRowText(row, edit.Text()))
            ++summary.rowsChanged;
    }

    const ValuePassOptions &o_;
    bool selected_[26] = {};
    bool toIncremental_ = false;
    bool converts_ = false;
    bool written_ = true; // the mode the rewritten rows are in
    ModalState state_;
    Decimal running_[26] = {};
    std::vector<Token> tokens_;
};

} // namespace

ValuePassSummary RunWordValuePass(const RowRange &range, const ValuePassOptions &options,
                                  const Progress &progress) {
    ValuePassSummary summary;
    if (options.dialect == Dialect::Heidenhain) {
        summary.refused = true;
        return summary;
    }
    UndoStepScope step; // the pass is undone as one
    ValuePass pass(options);
    for (RowIndex row = 0; row < range.first; ++row)
        pass.FollowRow(ReadRowText(row).Text);
    pass.BeginRange();
    for (RowIndex row = range.first; row < range.end; ++row) {
        if ((row - range.first) % kRowsPerLoadSegment == 0 && row > range.first)
            progress.ReportRow(row - 1);
        pass.SyncRunning();
        pass.PassRow(row, summary);
    }
    pass.EndRange(range.end, summary);
    if (summary.rowsChanged > 0)
        MarkModified();
    return summary;
}

namespace {
void AddCount(std::string &text, bool &first, int count, const char *one, const char *many) {
    if (count == 0)
        return;
    text += first ? " Left as they were: " : ", ";
    first = false;
    text += std::to_string(count) + " " + (count == 1 ? one : many);
}
} // namespace

std::string ValuePassSummaryText(const ValuePassSummary &s) {
    std::string text = s.rowsChanged == 0   ? "No row was changed."
                       : s.rowsChanged == 1 ? "1 row was changed."
                                            : std::to_string(s.rowsChanged) + " rows were changed.";
    bool first = true;
    AddCount(text, first, s.expressions, "value that is an expression",
             "values that are expressions");
    AddCount(text, first, s.parameters, "value that is a parameter", "values that are parameters");
    AddCount(text, first, s.machine, "value of a machine move, setting or dwell",
             "values of machine moves, settings or dwells");
    AddCount(text, first, s.distances, "distance a shift does not move",
             "distances a shift does not move");
    AddCount(text, first, s.tooLongValues, "value too long", "values too long");
    AddCount(text, first, s.tooLongRows, "row too long", "rows too long");
    if (!first)
        text += ".";
    return text;
}

std::string RefusedDialectText(const std::string &program, Dialect dialect) {
    return program + " is a " + std::string(DialectName(dialect)) +
           " program: this utility leaves it unchanged.";
}

} // namespace vantor
