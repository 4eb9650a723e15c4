// Prepared statements, parameter binding, fetching and the query object.
#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/db/fbinternal.h"
#include "platform/db/perfil.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace plat::db {

using namespace Firebird;

namespace detail {

namespace {

// Bytes from 0xC0 up count as letters of a name, and so do digits in first place: ":1" outside a
// string is a parameter called "1".
bool IsNameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0xC0;
}

constexpr int kEpochMjd = 15018;  // 30/12/1899 as a Firebird day number
constexpr double kTicksPerDay = 864000000.0;  // 1/10000 s

// The whole part counts days and the size of the fraction is the time of day, also before day
// zero: -1.25 is day -1 at 06:00, giving date 15017 and 216000000 ticks. The time is rounded to a
// millisecond first, then written in ticks of a tenth of one.
void ToIsc(double v, ISC_DATE& date, ISC_TIME& time) {
    double days = std::trunc(v);
    double frac = std::fabs(v - days);
    auto ms = static_cast<std::int64_t>(std::llround(frac * 86400000.0));
    auto d = static_cast<std::int64_t>(days);
    // Rounding can fill the whole day: a fraction of 0.999999999999 becomes 86400000 ms, which is
    // no valid time of day, so it turns into midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        d += 1;
    }
    date = static_cast<ISC_DATE>(d + kEpochMjd);
    time = static_cast<ISC_TIME>(ms * 10);
}

// The reverse of ToIsc. Before day zero the fraction is subtracted, because the time lies in its
// size and not in its sign: date 15017 with 216000000 ticks gives -1 - 0.25 = -1.25.
double FromIsc(ISC_DATE date, ISC_TIME time) {
    auto d = static_cast<std::int64_t>(date) - kEpochMjd;
    double frac = static_cast<double>(time) / kTicksPerDay;
    return d >= 0 ? static_cast<double>(d) + frac : static_cast<double>(d) - frac;
}

const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The table covers the scales a 64-bit integer can hold, 10^18 being the last power of ten that is
// still a whole step below its limit; other exponents, negative ones included, go through
// std::pow.
double Pow10(int n) { return (n >= 0 && n <= 18) ? kPow10[n] : std::pow(10.0, n); }

// Raised on the client before anything is sent, but as a DbError with codes, so the handlers in
// Open and ExecSQL treat it like a failure answered by the server.
[[noreturn]] void Overflow() {
    throw DbError("arithmetic exception, numeric overflow, or string truncation\nnumeric value is out of range",
                  {335544321, 335544779}, -802);
}

constexpr std::size_t kLongestText = 32767;

[[noreturn]] void Truncation() {
    throw DbError("Dynamic SQL Error\n-SQL error code = -303\n"
                  "-arithmetic exception, numeric overflow, or string truncation\n-string right truncation",
                  {335544569, 335544436, 335544321, 335544914}, -303);
}

// The text a value that is not text takes in a text or blob place. Null never gets here, since
// WriteSlot answers it first; text and blob values fall to the default and return their own bytes.
std::string ParamText(Param::Kind kind, std::int64_t i, double d, const std::string& s) {
    switch (kind) {
    case Param::Kind::Integer: return IntToStr(static_cast<long long>(i));
    case Param::Kind::Double: return FloatToStr(d);
    case Param::Kind::DateTime: return DateTimeToStr(TDateTime(d));
    default: return s;
    }
}

double TextToDouble(const std::string& s) { return StrToFloat(Trim(s)); }

// Reads up to `maxDigits` digits at `i`; false when there is none.
bool ReadNumber(std::string_view t, std::size_t& i, std::size_t maxDigits, int& value, std::size_t& digits) {
    value = 0;
    digits = 0;
    // The digit limit, 4 at most among the callers, also keeps the int from overflowing. A longer
    // run stops there with `i` on the next digit, which the caller then finds where it expects a
    // separator.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < maxDigits) {
        value = value * 10 + (t[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}

// The date texts the server itself reads and the statement writers use besides the short
// date format: "yyyy-mm-dd" and "dd.mm.yyyy", each with an optional "hh:nn[:ss[.ffff]]".
bool TryServerDateText(std::string_view t, double& out) {
    std::size_t i = 0, digits = 0;
    int a = 0, b = 0, c = 0;
    if (!ReadNumber(t, i, 4, a, digits)) return false;
    // Four digits in first place mean the year: "2024-03-05" has a = 2024 and c = 5, while
    // "05.03.2024" has a = 5 and c = 2024.
    const bool yearFirst = digits == 4;
    if (i >= t.size()) return false;
    const char sep = t[i];
    // With the day first only the dot is taken, so "05/03/2024" is refused here and TextToDateTime
    // reads it by the short date format.
    if (yearFirst ? (sep != '-' && sep != '.' && sep != '/') : sep != '.') return false;
    ++i;
    if (!ReadNumber(t, i, 2, b, digits) || i >= t.size() || t[i] != sep) return false;
    ++i;
    // A day-first text needs all four digits of the year: "05.03.24" is refused rather than read
    // as the year 24.
    if (!ReadNumber(t, i, 4, c, digits) || (!yearFirst && digits != 4)) return false;
    if (i < t.size() && t[i] >= '0' && t[i] <= '9') return false;
    const int year = yearFirst ? a : c, day = yearFirst ? c : a;
    int h = 0, n = 0, sec = 0, ms = 0;
    if (i < t.size()) {
        if (t[i] != ' ') return false;
        while (i < t.size() && t[i] == ' ') ++i;
        if (!ReadNumber(t, i, 2, h, digits) || i >= t.size() || t[i] != ':') return false;
        ++i;
        if (!ReadNumber(t, i, 2, n, digits)) return false;
        if (i < t.size() && t[i] == ':') {
            ++i;
            if (!ReadNumber(t, i, 2, sec, digits)) return false;
            if (i < t.size() && t[i] == '.') {
                ++i;
                int frac = 0;
                if (!ReadNumber(t, i, 4, frac, digits)) return false;
                // Indexed by the digits read, since the fraction is written from the left: ".5" is
                // 5 * 100 = 500 ms and ".25" is 25 * 10 = 250 ms. Four digits are rounded instead,
                // ".1236" giving 1241 / 10 = 124 ms.
                static const int kScale[] = {0, 100, 10, 1};
                ms = digits == 4 ? (frac + 5) / 10 : frac * kScale[digits];
                // ".9999" rounds to 1000 ms, which would be a second of its own; it is held at the
                // last millisecond instead of carrying into the seconds.
                if (ms > 999) ms = 999;
            }
        }
        // Text left over after the time refuses the whole, so that a form only half understood is
        // not accepted by its beginning.
        if (i != t.size()) return false;
    }
    TDateTime dt;
    if (!TryEncodeDateTime(year, b, day, h, n, sec, ms, dt)) return false;
    out = dt.value;
    return true;
}

// A text bound to a date parameter: the forms the server reads (the original's driver let the
// server convert such texts), otherwise the short date format ("dd/mm/yyyy hh:nn:ss").
double TextToDateTime(const std::string& s) {
    std::string t = Trim(s);
    double v;
    if (TryServerDateText(t, v)) return v;
    return StrToDateTime(t).value;
}

// The float as written with its own precision (0.1f reads "0,1", not "0,100000001490116").
double FloatToDouble(float f) {
    char buf[32];
    // Without a precision std::to_chars writes the shortest digits that read back as the same
    // float; reading those digits as a double gives the decimal value that was meant instead of
    // the float's binary tail.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
}

} // namespace

namespace {

// Skips blanks and comments from `i`.
std::size_t SkipBlanks(const std::string& sql, std::size_t i) {
    const std::size_t n = sql.size();
    for (;;) {
        while (i < n && static_cast<unsigned char>(sql[i]) <= ' ') ++i;
        // `i` may equal the size here: compare at the end position looks at an empty piece and
        // does not throw. After a line comment `i` rests on the line break, which the blanks loop
        // takes on the next turn; a comment that never closes runs to the end of the text.
        if (sql.compare(i, 2, "--") == 0) {
            i = sql.find('\n', i);
            if (i == std::string::npos) return n;
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) return n;
            i += 2;
        } else {
            return i;
        }
    }
}

// `word` must be given in upper case. Only the character after the word is tested, not the one
// before it, so callers must stand at the start of a word; otherwise the end of "ALIAS" would pass
// for "AS".
bool WordAt(const std::string& sql, std::size_t i, std::string_view word) {
    if (i + word.size() > sql.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (UpperByte(static_cast<unsigned char>(sql[i + k])) != static_cast<unsigned char>(word[k])) return false;
    return i + word.size() == sql.size() || !IsNameChar(static_cast<unsigned char>(sql[i + word.size()]));
}

// EXECUTE BLOCK takes its parameters in the list before AS; in its body ":NAME" is one of the
// block's own variables and must reach the server as written.
bool IsExecuteBlock(const std::string& sql) {
    std::size_t i = SkipBlanks(sql, 0);
    if (!WordAt(sql, i, "EXECUTE")) return false;
    return WordAt(sql, SkipBlanks(sql, i + 7), "BLOCK");
}

// INSERT ... VALUES (or DEFAULT VALUES) stores exactly one row when it succeeds; INSERT ...
// SELECT stores any number.
bool InsertsOneRow(const std::string& sql) {
    std::size_t i = SkipBlanks(sql, 0);
    if (!WordAt(sql, i, "INSERT")) return false;
    const std::size_t n = sql.size();
    // The first VALUES or SELECT outside strings, quoted names and comments decides. Words are
    // skipped whole, so a column VALUES_ANT or PRESELECT does not count. A false answer costs only
    // a question to the server for the count, while a wrong true would report one row for any
    // number.
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside a string needs no case of its own: 'D''AGUA' is read as two
            // strings side by side.
            const std::size_t j = sql.find(c, i + 1);
            if (j == std::string::npos) return false;
            i = j + 1;
        } else if ((c == '-' && i + 1 < n && sql[i + 1] == '-') || (c == '/' && i + 1 < n && sql[i + 1] == '*')) {
            i = SkipBlanks(sql, i);
        } else if (IsNameChar(static_cast<unsigned char>(c))) {
            if (WordAt(sql, i, "VALUES")) return true;
            if (WordAt(sql, i, "SELECT")) return false;
            while (i < n && IsNameChar(static_cast<unsigned char>(sql[i]))) ++i;
        } else {
            ++i;
        }
    }
    return false;
}

// A text that starts "SET SQL DIALECT n;" (as isql writes it) is prepared in dialect n instead of
// the connection's: on the dialect-1 databases a dialect-3 statement reads the whole 64-bit value
// of a generator, which GEN_ID in dialect 1 cuts to 32 bits. Answers the rest of the text.
std::string WithoutDialect(const std::string& sql, unsigned& dialect) {
    std::size_t i = SkipBlanks(sql, 0);
    if (!WordAt(sql, i, "SET")) return sql;
    i = SkipBlanks(sql, i + 3);
    if (!WordAt(sql, i, "SQL")) return sql;
    i = SkipBlanks(sql, i + 3);
    if (!WordAt(sql, i, "DIALECT")) return sql;
    i = SkipBlanks(sql, i + 7);
    if (i >= sql.size() || sql[i] < '1' || sql[i] > '3') return sql;
    const unsigned n = static_cast<unsigned>(sql[i] - '0');
    i = SkipBlanks(sql, i + 1);
    if (i >= sql.size() || sql[i] != ';') return sql;
    // Set only once the whole prefix up to ";" has matched; every earlier return leaves `dialect`
    // as it came and the text whole. "SET SQL DIALECT 3; SELECT 1 ..." gives 3 and " SELECT 1
    // ...".
    dialect = n;
    return sql.substr(i + 1);
}

// The statement's words, operators and marks in order, its strings and comments left out
// (a string stands as "'"): what stands next to each "?".
std::vector<std::string> Tokens(const std::string& sql) {
    std::vector<std::string> r;
    const std::size_t n = sql.size();
    std::size_t i = SkipBlanks(sql, 0);
    while (i < n) {
        const char c = sql[i];
        // A string or quoted name becomes one mark, so a "?" written inside it is never taken for
        // a parameter.
        if (c == '\'' || c == '"') {
            const std::size_t j = sql.find(c, i + 1);
            i = j == std::string::npos ? n : j + 1;
            r.emplace_back("'");
        } else if (IsNameChar(static_cast<unsigned char>(c))) {
            std::string w;
            for (; i < n && IsNameChar(static_cast<unsigned char>(sql[i])); ++i)
                w.push_back(static_cast<char>(UpperByte(static_cast<unsigned char>(sql[i]))));
            r.push_back(std::move(w));
        } else if (std::string_view("=<>!~^|").find(c) != std::string_view::npos) {
            // Operator characters are gathered into one token, so that ">=" and "||" can be
            // compared whole: A>=? AND B='x' gives A, >=, ?, AND, B, =, '.
            std::string op;
            for (; i < n && std::string_view("=<>!~^|").find(sql[i]) != std::string_view::npos; ++i) op.push_back(sql[i]);
            r.push_back(std::move(op));
        } else {
            r.emplace_back(1, c);
            ++i;
        }
        i = SkipBlanks(sql, i);
    }
    return r;
}

bool IsComparison(const std::string& t) {
    static const char* const ops[] = {"=", "<>", "!=", "^=", "~=", "<", ">", "<=", ">=", "!<", "!>", "^<", "^>", "~<", "~>"};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* op) { return t == op; });
}

// Whether the "?" at `t` of `tok` stands alone on one side of a comparison (=, <, STARTING WITH,
// BETWEEN, IN (...)) rather than in a pattern or an expression: blanks at a text's end do not count
// there, and a text longer than what it is compared with differs from every value.
bool ComparedAlone(const std::vector<std::string>& tok, std::size_t t) {
    // Outside the list the answer is an empty text, which equals none of the words tested, so the
    // neighbours can be read without checking the ends.
    auto at = [&](std::ptrdiff_t d) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(t) + d;
        return k >= 0 && k < static_cast<std::ptrdiff_t>(tok.size()) ? tok[static_cast<std::size_t>(k)] : std::string();
    };
    const std::string prev = at(-1), next = at(1);
    // Followed by an operator or a collation, it is part of an expression.
    const bool ends = next != "||" && next != "+" && next != "-" && next != "*" && next != "/" && next != "COLLATE";
    if (IsComparison(prev) || prev == "STARTING" || (prev == "WITH" && at(-2) == "STARTING") ||
        (prev == "FROM" && at(-2) == "DISTINCT"))
        return ends;
    if (prev == "BETWEEN") return next == "AND";
    // The upper bound is recognised only when the lower one is a single "?" too: in BETWEEN ? AND
    // ? the tokens before the second are AND, ?, BETWEEN.
    if (prev == "AND" && at(-2) == "?" && at(-3) == "BETWEEN") return ends;
    if ((prev == "(" || prev == ",") && (next == "," || next == ")")) {
        // An item of IN (...): back to the list's opening.
        int depth = 0;
        // Walking back, each ")" opens a nested pair and its "(" closes it; the "(" met at depth
        // zero is the list's own. In IN (?, F(1), ?) the last "?" passes over F's pair and reaches
        // the "(" after IN. In UPPER(?) the word before is UPPER, so the answer is false.
        for (std::size_t k = t; k-- > 0;) {
            if (tok[k] == ")") ++depth;
            if (tok[k] == "(" && depth-- == 0) return k > 0 && tok[k - 1] == "IN";
        }
        return false;
    }
    // The left side: "? = NOME".
    static const char* const before[] = {"(", "WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"};
    // On the left side the "?" must also begin its condition: in "WHERE ? = NOME" it does, while
    // in "A + ? = B" the word before is "+" and the place belongs to an expression.
    return (IsComparison(next) || next == "STARTING") &&
           std::any_of(std::begin(before), std::end(before), [&](const char* w) { return prev == w; });
}

} // namespace

// Rewrites each ":NAME" as the "?" the server takes. `names` holds each parameter once, in order
// of first appearance, `slots` gives the parameter of each "?" and `marks` its position in
// serverSql. For "A = :X OR B = :Y OR C = :X" the names are X, Y and the slots 0, 1, 0, so one
// value set by the caller fills both places of X.
std::shared_ptr<Parsed> ParseSql(const std::string& texto) {
    auto p = std::make_shared<Parsed>();
    const std::string sql = WithoutDialect(texto, p->dialect);
    p->sql = sql;
    std::string& out = p->serverSql;
    out.reserve(sql.size());
    const std::size_t n = sql.size();
    std::size_t i = 0;
    const bool block = IsExecuteBlock(sql);
    p->block = block;
    int depth = 0;
    while (i < n) {
        char c = sql[i];
        if (block && IsNameChar(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < n && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
            // Only an AS outside parentheses starts the body; one inside them, as in a CAST within
            // the parameter list, does not. Words are consumed whole before this test is made
            // again, because WordAt does not look at the character before.
            if (depth == 0 && WordAt(sql, i, "AS")) {
                out.append(sql, i, n - i);  // the body
                break;
            }
            out.append(sql, i, j - i);
            i = j;
        } else if (block && (c == '(' || c == ')')) {
            depth += c == '(' ? 1 : -1;
            out.push_back(c);
            ++i;
        } else if (c == '\'' || c == '"') {
            // Strings and comments are copied as they stand, so that a colon in them, as in
            // '10:30', does not become a parameter. An unclosed one runs to the end and is left
            // for the server to judge.
            std::size_t j = sql.find(c, i + 1);
            j = (j == std::string::npos) ? n : j + 1;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            if (j == std::string::npos) j = n;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            j = (j == std::string::npos) ? n : j + 2;
            out.append(sql, i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && IsNameChar(static_cast<unsigned char>(sql[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && IsNameChar(static_cast<unsigned char>(sql[j]))) ++j;
            std::string name = sql.substr(i + 1, j - i - 1);
            auto it = p->index.find(name);
            int idx;
            if (it == p->index.end()) {
                idx = static_cast<int>(p->names.size());
                p->names.push_back(name);
                // The name is moved only after push_back has copied it; the other way round
                // `names` would receive an emptied text.
                p->index.emplace(std::move(name), idx);
            } else {
                idx = it->second;
            }
            p->slots.push_back(idx);
            // Taken before the "?" is written, so the mark is the position of the "?" itself, as
            // ServerSql needs to replace it.
            p->marks.push_back(out.size());
            out.push_back('?');
            i = j;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return p;
}

namespace {

// The same for the statement's `k`th "?"; asked only of a text longer than its place, so never on
// the way of an ordinary statement.
bool ComparedAlone(const Parsed& p, std::size_t k) {
    if (p.block) return false;
    // Counted on serverSql, not on the text ServerSql() may have widened: there the "?" would have
    // CAST's parenthesis beside it instead of the comparison.
    const std::vector<std::string> tok = Tokens(p.serverSql);
    for (std::size_t t = 0; t < tok.size(); ++t)
        if (tok[t] == "?" && k-- == 0) return ComparedAlone(tok, t);
    return false;
}

} // namespace

// ---- statement ------------------------------------------------------------------------------

Statement::Statement(ConnectionImpl* c, std::shared_ptr<const Parsed> p) : conn(c), parsed(std::move(p)) {
    // The connection knows its statements through this set while they exist. The destructor uses
    // `conn` again to free the handles and leave the set, so the ConnectionImpl must outlive the
    // statement.
    conn->live.insert(this);
}

Statement::~Statement() {
    Free();
    conn->live.erase(this);
}

std::string Statement::ServerSql() const {
    const std::string& sql = parsed->serverSql;
    std::string out;
    std::size_t from = 0;
    // Copies the text between the marks and puts a cast in place of each widened "?". With a width
    // of 256 for the first place, "A = ?" becomes "A = CAST(? AS VARCHAR(256))". `from` passes
    // over the replaced character, so it stays 0 only when nothing was widened and the original
    // text can be returned.
    for (std::size_t k = 0; k < wideAs.size() && k < parsed->marks.size(); ++k) {
        if (!wideAs[k]) continue;
        const std::size_t at = parsed->marks[k];
        out.append(sql, from, at - from);
        out += "CAST(? AS VARCHAR(" + std::to_string(wideAs[k]) + "))";
        from = at + 1;
    }
    if (from == 0) return sql;
    out.append(sql, from, std::string::npos);
    return out;
}

// A query's text parameters are what it compares with (a search's typed text), never what it
// stores; an EXECUTE BLOCK takes its inputs as declared.
bool Statement::IsSearch() const { return IsSelect() && !parsed->block; }

bool Statement::IsSelect() const {
    return stmtType == isc_info_sql_stmt_select || stmtType == isc_info_sql_stmt_select_for_upd;
}

// Prepares the text and reads from the server everything the other methods rely on: the
// statement's type, the layout of the input and output messages and the width of each place.
// WidenInSql calls it again when the text changes, which replaces buffers and fields.
void Statement::Prepare() {
    conn->RequireOpen();
    PerfilMedida medida(parsed->sql, PerfilEtapa::Prepara);
    // Preparing needs a transaction but does not start a writing one: the shared read transaction
    // serves when the caller has none open.
    ITransaction* t = conn->Current();
    if (!t) t = conn->ReadTransaction();
    auto& st = conn->status;
    const std::string sql = ServerSql();
    stmt = conn->att->prepare(&st, t, static_cast<unsigned>(sql.size()), sql.c_str(),
                              parsed->dialect ? parsed->dialect : static_cast<unsigned>(conn->params.dialect),
                              IStatement::PREPARE_PREFETCH_METADATA);
    conn->Check();
    stmtType = stmt->getType(&st);
    conn->Check();
    // Known from the text, this spares ExecSQL the question to the server about how many rows were
    // stored.
    oneRowInsert = stmtType == isc_info_sql_stmt_insert && InsertsOneRow(parsed->sql);
    inMeta = stmt->getInputMetadata(&st);
    conn->Check();
    DescribeInput();
    // The width of each place in the text just prepared. WriteSlot compares a search's text with
    // this and not with Slot::length, which Widen may enlarge afterwards.
    serverWidth.clear();
    for (const Slot& s : in) serverWidth.push_back(s.length);
    // Keeps the widths already chosen and gives 0, meaning "as written", to places that have none
    // yet.
    wideAs.resize(in.size(), 0);
    outMeta = stmt->getOutputMetadata(&st);
    conn->Check();
    DescribeOutput();
}

void Statement::DescribeInput() {
    auto& st = conn->status;
    unsigned count = inMeta->getCount(&st);
    in.assign(count, Slot{});
    for (unsigned k = 0; k < count; ++k) {
        Slot& s = in[k];
        // The lowest bit of a Firebird type code says only that the place accepts null; cleared,
        // the code can be compared with SQL_TEXT and the others.
        s.type = inMeta->getType(&st, k) & ~1u;
        s.subType = inMeta->getSubType(&st, k);
        s.scale = inMeta->getScale(&st, k);
        s.length = inMeta->getLength(&st, k);
        s.charSet = inMeta->getCharSet(&st, k);
        s.offset = inMeta->getOffset(&st, k);
        s.nullOffset = inMeta->getNullOffset(&st, k);
    }
    unsigned len = inMeta->getMessageLength(&st);
    conn->Check();
    // Rounded up, with one element even for an empty message: a length of 20 gives 3. The
    // assignment also clears whatever had been written, so after a new description each value must
    // be written again.
    inBuf.assign(len / 8 + 1, 0);
}

void Statement::DescribeOutput() {
    auto& st = conn->status;
    unsigned count = outMeta->getCount(&st);
    // The fields are rebuilt in place, so a Field pointer or reference obtained before a new
    // preparation must not be kept across it.
    fields.assign(count, Field{});
    fieldIndex.clear();
    for (unsigned k = 0; k < count; ++k) {
        Field& f = fields[k];
        // A field holds no value of its own: it reads the row buffer of this statement at its
        // offset, and so shows whichever row was fetched last.
        f.st_ = this;
        f.type_ = outMeta->getType(&st, k) & ~1u;
        f.subType_ = outMeta->getSubType(&st, k);
        f.scale_ = outMeta->getScale(&st, k);
        f.length_ = outMeta->getLength(&st, k);
        f.offset_ = outMeta->getOffset(&st, k);
        f.nullOffset_ = outMeta->getNullOffset(&st, k);
        const char* alias = outMeta->getAlias(&st, k);
        if (!alias || !*alias) alias = outMeta->getField(&st, k);
        std::string name = alias ? alias : "";
        // Columns of one name (a join) become NAME, NAME_1, NAME_2 ...
        std::string unique = name;
        for (int n = 1; fieldIndex.count(unique); ++n) unique = name + "_" + std::to_string(n);
        f.name_ = unique;
        fieldIndex.emplace(unique, static_cast<int>(k));
    }
    unsigned len = outMeta->getMessageLength(&st);
    conn->Check();
    outBuf.assign(len / 8 + 1, 0);
}

// The cursor goes before the statement it was opened from, and a transaction of the statement's
// own is ended without committing.
void Statement::Free() {
    CloseCursor(false);
    ReleasePrepared();
    hasRow = false;
}

void Statement::ReleasePrepared() {
    auto& st = conn->status;
    if (stmt) {
        // The count belongs to the prepared statement and would be lost with it, so a pending one
        // is read now. A failure here is passed over and `contagem` keeps its former value, since
        // the release has to go on.
        if (contagemPendente) {
            contagemPendente = false;
            const auto n = stmt->getAffectedRecords(&st);
            if (!Failed(st)) contagem = static_cast<int>(n);
        }
        // When free succeeds it also gives up the interface; only after a failure is release
        // needed to drop it. The same holds for closing cursors and blobs below.
        stmt->free(&st);
        if (Failed(st)) stmt->release();
        stmt = nullptr;
    }
    if (inMeta) inMeta->release();
    if (outMeta) outMeta->release();
    inMeta = outMeta = nullptr;
}

void Statement::CloseCursor(bool commitOwn) {
    auto& st = conn->status;
    if (cursor) {
        cursor->close(&st);
        if (Failed(st)) cursor->release();
        cursor = nullptr;
    }
    if (ownTra) {
        // Cleared before the transaction is ended, so that a second call, from Free or the
        // destructor after a failure, does not end it twice.
        ownTra = false;
        try {
            conn->EndOwn(tra, commitOwn);
        } catch (...) {
            // A commit that fails still leaves the statement closed, with no pointer to the ended
            // transaction, before the error goes up.
            tra = nullptr;
            active = false;
            eof = true;
            throw;
        }
    }
    // From here ReadBlob refuses to read, since a blob needs the transaction of its row. hasRow is
    // not touched: callers that drop the row clear it themselves.
    tra = nullptr;
    active = false;
    eof = true;
}

// Redeclares the `k`th place of the message as a VARCHAR of `length` bytes without changing the
// prepared SQL, so the server converts the value and judges whether it fits. The new layout moves
// offsets and empties the buffer, which is why Bind starts over afterwards.
void Statement::Widen(std::size_t k, std::size_t length) {
    auto& st = conn->status;
    IMetadataBuilder* b = inMeta->getBuilder(&st);
    conn->Check();
    b->setType(&st, static_cast<unsigned>(k), SQL_VARYING + 1);
    b->setLength(&st, static_cast<unsigned>(k), static_cast<unsigned>(length));
    IMessageMetadata* m = b->getMetadata(&st);
    // The outcome is kept before the builder is released, so that the builder is given back on
    // failure too and the old metadata stays in use.
    bool failed = Failed(st);
    b->release();
    if (failed) ThrowFrom(&st);
    inMeta->release();
    inMeta = m;
    DescribeInput();
}

// The widest VARCHAR the server takes.
constexpr std::size_t kWidestVarchar = 32765;

// A search's text wider than its place in the query is sent as a VARCHAR as wide as it, rounded
// up so that texts of near lengths share one prepared form: compared whole, it finds nothing past
// the column and still matches where a pattern longer than the column can ("%" around it).
void Statement::WidenInSql(std::size_t k, std::size_t length) {
    // Doubles from 256: a text of 300 bytes is sent as 512, and one of 30000 would reach 32768,
    // cut to 32765 by the limit.
    std::size_t width = 256;
    while (width < length) width *= 2;
    wideAs.resize(in.size(), 0);
    wideAs[k] = static_cast<unsigned>(std::min(width, kWidestVarchar));
    ReleasePrepared();
    // The widths the statement as written takes stay what each text is measured against.
    const std::vector<unsigned> widths = wideAs, server = serverWidth;
    // Prepare fills serverWidth from the new text, where the cast place measures the widened
    // length. The copies put back below keep a later, shorter or longer text compared with the
    // column's own width.
    Prepare();
    wideAs = widths;
    serverWidth = server;
}

// Writes one value in the form its place declares. It answers false when the place is too narrow,
// with `need` holding the length required and `inSql` telling Bind whether the SQL itself must be
// widened or only the message. Values that cannot be converted raise an error.
bool Statement::WriteSlot(std::size_t k, const Param* p, ITransaction* t, std::size_t& need, bool& inSql) {
    const Slot& s = in[k];
    unsigned char* buf = InData();
    auto* nullInd = reinterpret_cast<short*>(buf + s.nullOffset);
    // A place without a parameter is sent as null, like a null value; the indicator of -1 makes
    // the server ignore the data, so nothing is written there.
    if (!p || p->kind_ == Param::Kind::Null) {
        *nullInd = -1;
        return true;
    }
    *nullInd = 0;
    unsigned char* d = buf + s.offset;
    const Param::Kind kind = p->kind_;
    switch (s.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        std::string tmp;
        // Points at the parameter's own text and changes to `tmp` only when the value must be
        // converted or cut, so an ordinary text is not copied.
        const std::string* text = &p->s_;
        if (kind != Param::Kind::Text && kind != Param::Kind::Blob) {
            tmp = ParamText(kind, p->i_, p->d_, p->s_);
            text = &tmp;
        }
        if (IsSearch()) {
            const std::size_t width = serverWidth[k];
            // The length is tested first, because ComparedAlone splits the whole statement into
            // tokens at each call.
            if (text->size() > width && ComparedAlone(*parsed, k)) {
                // Compared whole, blanks at the end aside, a text longer than its place differs
                // from every value there at the first character past the place that is not a
                // blank: that character, brought to just past the place, says the same. The text
                // stays short whatever was typed, as an index's key must be.
                const std::size_t outro = text->find_first_not_of(' ', width);
                // For a place of 5, "ABCDEFG" becomes "ABCDEF" and "ABCDE  X" becomes "ABCDEX",
                // neither equal to any value of 5. With nothing but blanks past the place, one of
                // them is kept and the comparison still ignores it.
                if (outro == std::string::npos) {
                    tmp = text->substr(0, width + 1);
                } else {
                    // Built apart from `tmp`, since `text` may point at it and the character at
                    // `outro` is still to be read.
                    std::string curto = text->substr(0, width);
                    curto.push_back((*text)[outro]);
                    tmp = std::move(curto);
                }
                text = &tmp;
            }
            // Past the widest VARCHAR no column can match: the text is cut there and still finds
            // nothing.
            if (text->size() > kWidestVarchar) {
                tmp = text->substr(0, kWidestVarchar);
                text = &tmp;
            }
            // The length without the blanks at the end; for a text of blanks alone npos + 1 wraps
            // to 0.
            const std::size_t used = text->find_last_not_of(' ') + 1;
            // The second test ends the repetition: once the place was cast to a sufficient width,
            // the text goes on to be written. A text cut to 6 for a place of 5 asks for 6, gets a
            // cast of 256 and passes the next time.
            if (used > serverWidth[k] && used > wideAs[k]) {
                need = used;
                inSql = true;
                return false;
            }
        }
        if (text->size() > kLongestText) {
            // No text parameter takes more than the longest VARCHAR, and the message carries a
            // length in two bytes that the server reads as signed: a longer text is refused here,
            // as the server would, unless all past its column is blanks.
            std::size_t used = text->find_last_not_of(' ') + 1;
            if (used > kLongestText) Truncation();
            tmp = text->substr(0, used);
            text = &tmp;
        }
        // A 12-byte text for a VARCHAR(10) comes here with need = 12; after Widen the place takes
        // it and the server decides.
        if (text->size() > s.length) {
            // Let the server judge the longer value (trailing blanks fit; anything else is its
            // truncation error) rather than cutting it here.
            need = text->size();
            return false;
        }
        if (s.type == SQL_TEXT) {
            std::memcpy(d, text->data(), text->size());
            // A CHAR fills its whole length: with zero bytes in character set 1, with blanks in
            // the others.
            std::memset(d + text->size(), s.charSet == 1 ? 0 : ' ', s.length - text->size());
        } else {
            // A VARCHAR travels as a two-byte length followed by its bytes; the limits above keep
            // the size within those two bytes.
            auto len = static_cast<std::uint16_t>(text->size());
            std::memcpy(d, &len, 2);
            std::memcpy(d + 2, text->data(), text->size());
        }
        return true;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        std::int64_t v = 0;
        // Integers are scaled without passing through a double, which would lose digits past 2^53.
        // A NUMERIC with two decimals is stored in hundredths, so 12 at scale -2 is written as
        // 1200. Beyond 18 places the power of ten no longer fits 64 bits and the other branch is
        // used.
        if (kind == Param::Kind::Integer && s.scale >= -18) {
            if (s.scale == 0) {
                v = p->i_;
            } else {
                // Slightly under the 64-bit maximum of about 9.22e18, so that the rounding of the
                // double cannot let an overflowing product through.
                double limit = 9.2e18 / Pow10(-s.scale);
                if (std::fabs(static_cast<double>(p->i_)) > limit) Overflow();
                v = p->i_ * static_cast<std::int64_t>(Pow10(-s.scale));
            }
        } else {
            double x = 0;
            bool exact = false;
            if (kind == Param::Kind::Text || kind == Param::Kind::Blob) {
                std::string trimmed = Trim(p->s_);
                // A whole number in text is read directly as 64 bits: "9007199254740993" would end
                // in 2 after passing through a double. Anything TryStrToInt64 refuses, such as a
                // decimal, is read as a float and rounded.
                if (s.scale == 0 && TryStrToInt64(trimmed, v)) {
                    exact = true;
                } else {
                    x = StrToFloat(trimmed);
                }
            } else {
                x = (kind == Param::Kind::Integer) ? static_cast<double>(p->i_) : p->d_;
            }
            if (!exact) {
                double scaled = x * Pow10(-s.scale);
                // Written as a negation so that a NaN, which fails every comparison, is refused
                // too. Otherwise the scaled value is rounded to the nearest unit: 12.346 at scale
                // -2 is 1234.6 and is stored as 1235.
                if (!(std::fabs(scaled) < 9.2e18)) Overflow();
                v = static_cast<std::int64_t>(std::llround(scaled));
            }
        }
        if (s.type == SQL_SHORT) {
            // Narrower columns are tested before the cast, which would otherwise keep only the low
            // bytes and store another number.
            if (v < INT16_MIN || v > INT16_MAX) Overflow();
            auto x = static_cast<std::int16_t>(v);
            std::memcpy(d, &x, 2);
        } else if (s.type == SQL_LONG) {
            if (v < INT32_MIN || v > INT32_MAX) Overflow();
            auto x = static_cast<std::int32_t>(v);
            std::memcpy(d, &x, 4);
        } else {
            std::memcpy(d, &v, 8);
        }
        return true;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        switch (kind) {
        case Param::Kind::Integer: x = static_cast<double>(p->i_); break;
        case Param::Kind::Text:
        case Param::Kind::Blob: x = TextToDouble(p->s_); break;
        default: x = p->d_; break;
        }
        if (s.type == SQL_FLOAT) {
            auto f = static_cast<float>(x);
            std::memcpy(d, &f, 4);
        } else {
            std::memcpy(d, &x, 8);
        }
        return true;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        double x;
        switch (kind) {
        // A number is taken as a count of days, with the fraction as the time when it is a double.
        case Param::Kind::Integer: x = static_cast<double>(p->i_); break;
        case Param::Kind::Text:
        case Param::Kind::Blob: x = TextToDateTime(p->s_); break;
        default: x = p->d_; break;
        }
        ISC_DATE date;
        ISC_TIME time;
        ToIsc(x, date, time);
        // Both halves are computed in each case and the column's type chooses: a DATE drops the
        // time, a TIME drops the day.
        if (s.type == SQL_TIMESTAMP) {
            ISC_TIMESTAMP ts{date, time};
            std::memcpy(d, &ts, sizeof ts);
        } else if (s.type == SQL_TYPE_DATE) {
            std::memcpy(d, &date, sizeof date);
        } else {
            std::memcpy(d, &time, sizeof time);
        }
        return true;
    }
    case SQL_BLOB: {
        std::string tmp;
        const std::string* bytes = &p->s_;
        if (kind != Param::Kind::Text && kind != Param::Kind::Blob) {
            tmp = ParamText(kind, p->i_, p->d_, p->s_);
            bytes = &tmp;
        }
        auto& st = conn->status;
        ISC_QUAD id{};
        // A blob's contents go to the server now, in the statement's transaction, and the message
        // carries only the id. When a later place makes Bind start over, the contents are written
        // again under a new id.
        IBlob* blob = conn->att->createBlob(&st, t, &id, 0, nullptr);
        conn->Check();
        std::size_t pos = 0;
        while (pos < bytes->size()) {
            // A segment's length is limited to two bytes, so long contents go in pieces: 70000
            // bytes are sent as 32768, 32768 and 4464. An empty text sends none and gives an empty
            // blob, not a null.
            std::size_t chunk = std::min<std::size_t>(bytes->size() - pos, 32768);
            blob->putSegment(&st, static_cast<unsigned>(chunk), bytes->data() + pos);
            if (Failed(st)) {
                blob->release();
                ThrowFrom(&st);
            }
            pos += chunk;
        }
        blob->close(&st);
        if (Failed(st)) {
            blob->release();
            ThrowFrom(&st);
        }
        std::memcpy(d, &id, sizeof id);
        return true;
    }
    case SQL_BOOLEAN: {
        bool b;
        switch (kind) {
        case Param::Kind::Integer: b = p->i_ != 0; break;
        case Param::Kind::Double:
        case Param::Kind::DateTime: b = p->d_ != 0; break;
        default: {
            std::string v = Trim(p->s_);
            // A text is true when its first letter is T, Y or S in either case, or when it is
            // exactly "1"; an empty or any other text is false.
            b = !v.empty() && (UpperByte(v[0]) == 'T' || UpperByte(v[0]) == 'Y' || UpperByte(v[0]) == 'S' || v == "1");
        }
        }
        *d = b ? 1 : 0;
        return true;
    }
    // The type of a place that only asks whether the parameter is null: the indicator set above is
    // the whole answer.
    case SQL_NULL:
        return true;
    default:
        throw EDatabaseError("Unsupported parameter type " + std::to_string(s.type));
    }
}

// Fills the input message, starting again from the first place after each widening, because
// widening clears the buffer and moves the offsets. If the second of three texts is too long, the
// first is written twice. The widened place takes its text on the next pass, so the loop ends.
void Statement::Bind(const std::vector<Param>& params, ITransaction* t) {
    for (;;) {
        std::size_t need = 0;
        bool inSql = false;
        std::size_t k = 0;
        for (; k < in.size(); ++k) {
            const Param* p = nullptr;
            // A parameter named several times in the SQL is written once for each of its places.
            if (k < parsed->slots.size()) p = &params[static_cast<std::size_t>(parsed->slots[k])];
            if (!WriteSlot(k, p, t, need, inSql)) break;
        }
        if (k == in.size()) return;
        if (inSql) {
            WidenInSql(k, need);
        } else {
            Widen(k, need);
        }
    }
}

// Asks the server for the count only when one is pending or `agora` demands it, and remembers the
// answer. Once the statement was released, the value ReleasePrepared saved is returned.
int Statement::Contagem(bool agora) {
    if (stmt && (contagemPendente || agora)) {
        contagemPendente = false;
        contagem = static_cast<int>(stmt->getAffectedRecords(&conn->status));
        conn->Check();
    }
    return contagem;
}

void Statement::Fetch() {
    auto& st = conn->status;
    // Each row overwrites the one before in the same buffer, so values must be taken from the
    // fields before the next fetch.
    int r = cursor->fetchNext(&st, OutData());
    if (Failed(st)) ThrowFrom(&st);
    if (r == IStatus::RESULT_OK) {
        hasRow = true;
        eof = false;
    } else {
        // hasRow is left as it was: after the last row that row stays readable and IsEmpty stays
        // false, while a query that found nothing keeps the false set by Open.
        eof = true;
        // The cursor's resources go now; the transaction stays for the last row's blobs.
        cursor->close(&st);
        if (Failed(st)) cursor->release();
        cursor = nullptr;
    }
}

} // namespace detail

// ---- Param ----------------------------------------------------------------------------------

Param& Param::AsDate(TDateTime v) {
    kind_ = Kind::DateTime;
    // The time of day is dropped: 45000.75 is kept as 45000.
    d_ = std::trunc(v.value);
    return *this;
}

Param& Param::Value(const Variant& v) {
    switch (v.Type()) {
    case VarType::Null: return Clear();
    case VarType::Boolean: return AsBoolean(v.AsBoolean());
    case VarType::Integer:
    case VarType::Int64: return AsInt64(v.AsInt64());
    case VarType::Double: return AsFloat(v.AsDouble());
    case VarType::String: return AsString(v.AsString());
    case VarType::DateTime: return AsDateTime(v.AsDateTime());
    }
    // Reached only by a variant type outside the cases above, which leaves the parameter null.
    return Clear();
}

Variant Param::Value() const {
    switch (kind_) {
    case Kind::Null: return Variant();
    case Kind::Integer: return Variant(static_cast<long long>(i_));
    case Kind::Double: return Variant(d_);
    case Kind::DateTime: return Variant(TDateTime(d_));
    // Text and blob both come out as a string, so a parameter copied through a Variant does not
    // carry which of the two it was.
    case Kind::Text:
    case Kind::Blob: return Variant(s_);
    }
    return Variant();
}

// ---- Field ----------------------------------------------------------------------------------

const unsigned char* Field::Data() const { return st_->OutData() + offset_; }

bool Field::IsNull() const {
    // Without a current row each field reads as null, so the readers below return their empty
    // value instead of what is left in the buffer.
    if (!st_ || !st_->hasRow) return true;
    short ind;
    std::memcpy(&ind, st_->OutData() + nullOffset_, sizeof ind);
    return ind != 0;
}

namespace {

// Copies the bytes into a variable of the column's own size, which needs no alignment in the
// buffer and keeps the sign when widened to 64 bits.
std::int64_t RawInteger(unsigned type, const unsigned char* d) {
    switch (type) {
    case SQL_SHORT: { std::int16_t v; std::memcpy(&v, d, 2); return v; }
    case SQL_LONG: { std::int32_t v; std::memcpy(&v, d, 4); return v; }
    default: { std::int64_t v; std::memcpy(&v, d, 8); return v; }
    }
}

bool IsIntegerType(unsigned t) { return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64; }

// A CHAR is returned in its whole length, with the blanks that fill it; a VARCHAR by the length
// stored before its bytes. The view points into the row buffer and is good only until the next
// fetch.
std::string_view RawText(unsigned type, unsigned length, const unsigned char* d) {
    if (type == SQL_TEXT) return std::string_view(reinterpret_cast<const char*>(d), length);
    std::uint16_t len;
    std::memcpy(&len, d, 2);
    return std::string_view(reinterpret_cast<const char*>(d + 2), len);
}

double RawDate(unsigned type, const unsigned char* d) {
    if (type == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        return detail::FromIsc(ts.timestamp_date, ts.timestamp_time);
    }
    if (type == SQL_TYPE_DATE) {
        ISC_DATE v;
        std::memcpy(&v, d, sizeof v);
        return detail::FromIsc(v, 0);
    }
    ISC_TIME v;
    std::memcpy(&v, d, sizeof v);
    // A TIME has no day, so only the fraction is returned: noon is 432000000 / 864000000 = 0.5.
    return static_cast<double>(v) / detail::kTicksPerDay;
}

} // namespace

// The value as a double whatever the column's type; callers test IsNull first, since a null's
// bytes mean nothing.
double Field::ScaledValue() const {
    const unsigned char* d = Data();
    switch (type_) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        auto raw = static_cast<double>(RawInteger(type_, d));
        // Divides by the power of ten instead of multiplying by its inverse, which has no exact
        // double: 1234 at scale -2 is 1234 / 100 = 12.34.
        return scale_ < 0 ? raw / detail::Pow10(-scale_) : raw * detail::Pow10(scale_);
    }
    case SQL_FLOAT: { float f; std::memcpy(&f, d, 4); return detail::FloatToDouble(f); }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: { double v; std::memcpy(&v, d, 8); return v; }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return RawDate(type_, d);
    case SQL_BOOLEAN: return *d ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: return StrToFloat(Trim(RawText(type_, length_, d)));
    case SQL_BLOB: return StrToFloat(Trim(ReadBlob()));
    default: return 0;
    }
}

std::string Field::ReadBlob() const {
    ISC_QUAD id;
    std::memcpy(&id, Data(), sizeof id);
    auto* conn = st_->conn;
    conn->RequireOpen();
    // The row holds only the blob's id, and the contents are read in the transaction that gave the
    // row. ExecSQL clears `tra` when it ran in a transaction of its own, and closing the cursor
    // clears it too.
    if (!st_->tra) throw EDatabaseError("Blob of field '" + name_ + "' read after its transaction ended");
    auto& st = conn->status;
    IBlob* blob = conn->att->openBlob(&st, st_->tra, &id, 0, nullptr);
    conn->Check();
    std::string out;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        int r = blob->getSegment(&st, sizeof buf, buf, &got);
        if (detail::Failed(st)) {
            blob->release();
            detail::ThrowFrom(&st);
        }
        // Only the end of the blob stops the loop. A segment larger than the buffer arrives in
        // several pieces, which are appended like whole ones.
        if (r == IStatus::RESULT_NO_DATA) break;
        out.append(buf, got);
    }
    blob->close(&st);
    // The contents are already complete, so a failed close only drops the handle and the text is
    // still returned.
    if (detail::Failed(st)) blob->release();
    return out;
}

std::string Field::AsString() const {
    if (IsNull()) return std::string();
    const unsigned char* d = Data();
    switch (type_) {
    case SQL_TEXT:
    case SQL_VARYING: return std::string(RawText(type_, length_, d));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Whole numbers are written from the integer, so that large 64-bit keys keep every digit;
        // only scaled ones pass through a double.
        if (scale_ == 0) return IntToStr(static_cast<long long>(RawInteger(type_, d)));
        return FloatToStr(ScaledValue());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FloatToStr(ScaledValue());
    case SQL_TIMESTAMP: return DateTimeToStr(TDateTime(RawDate(type_, d)));
    case SQL_TYPE_DATE: return DateToStr(TDateTime(RawDate(type_, d)));
    case SQL_TYPE_TIME: return TimeToStr(TDateTime(RawDate(type_, d)));
    case SQL_BLOB: return ReadBlob();
    case SQL_BOOLEAN: return *d ? "True" : "False";
    default: return std::string();
    }
}

std::int64_t Field::AsInt64() const {
    if (IsNull()) return 0;
    const unsigned char* d = Data();
    // Read straight from the buffer for the same reason: a double holds whole numbers exactly only
    // up to 2^53.
    if (IsIntegerType(type_) && scale_ == 0) return RawInteger(type_, d);
    if (type_ == SQL_TEXT || type_ == SQL_VARYING) return StrToInt64(Trim(RawText(type_, length_, d)));
    if (type_ == SQL_BLOB) return StrToInt64(Trim(ReadBlob()));
    if (type_ == SQL_TIMESTAMP || type_ == SQL_TYPE_DATE || type_ == SQL_TYPE_TIME)
        return static_cast<std::int64_t>(std::trunc(ScaledValue()));
    // Decimals, floats and booleans arrive here through ScaledValue; dates were handled above,
    // where the time is cut off and not rounded, so that 18:00 still gives the same day.
    return Round(ScaledValue());
}

int Field::AsInteger() const {
    if (IsNull()) return 0;
    const unsigned char* d = Data();
    if ((type_ == SQL_LONG || type_ == SQL_SHORT) && scale_ == 0) return static_cast<int>(RawInteger(type_, d));
    if (type_ == SQL_TEXT || type_ == SQL_VARYING) return StrToInt(Trim(RawText(type_, length_, d)));
    // The value comes from AsInt64 and is then narrowed, so a caller reading a 64-bit column this
    // way must know that it fits an int.
    return static_cast<int>(AsInt64());
}

double Field::AsFloat() const {
    if (IsNull()) return 0;
    return ScaledValue();
}

TDateTime Field::AsDateTime() const {
    if (IsNull()) return TDateTime();
    const unsigned char* d = Data();
    if (type_ == SQL_TEXT || type_ == SQL_VARYING) return StrToDateTime(Trim(RawText(type_, length_, d)));
    if (type_ == SQL_BLOB) return StrToDateTime(Trim(ReadBlob()));
    return TDateTime(ScaledValue());
}

bool Field::AsBoolean() const {
    if (IsNull()) return false;
    const unsigned char* d = Data();
    if (type_ == SQL_TEXT || type_ == SQL_VARYING || type_ == SQL_BLOB) {
        std::string v = type_ == SQL_BLOB ? ReadBlob() : std::string(RawText(type_, length_, d));
        // Only the first character is looked at, without trimming: T or Y in either case is true.
        return !v.empty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
    }
    if (type_ == SQL_BOOLEAN) return *d != 0;
    if (IsIntegerType(type_)) return RawInteger(type_, d) != 0;
    return ScaledValue() != 0;
}

std::string Field::AsBlobText() const {
    if (IsNull()) return std::string();
    if (type_ == SQL_BLOB) return ReadBlob();
    return AsString();
}

std::string Field::AsBytes() const { return AsBlobText(); }

Variant Field::AsVariant() const {
    if (IsNull()) return Variant();
    const unsigned char* d = Data();
    switch (type_) {
    case SQL_SHORT:
    case SQL_LONG:
        // The variant's type follows the column's: int for the 16- and 32-bit columns, long long
        // for the 64-bit ones, double as soon as there are decimals.
        if (scale_ == 0) return Variant(static_cast<int>(RawInteger(type_, d)));
        return Variant(ScaledValue());
    case SQL_INT64:
        if (scale_ == 0) return Variant(static_cast<long long>(RawInteger(type_, d)));
        return Variant(ScaledValue());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Variant(ScaledValue());
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return Variant(TDateTime(RawDate(type_, d)));
    case SQL_BOOLEAN: return Variant(*d != 0);
    default: return Variant(AsString());
    }
}

// ---- Query ----------------------------------------------------------------------------------

Query::Query(Connection& connection) : conn_(connection.impl_) {}

std::unique_ptr<Query> Query::OnConnectionOf(const Query& other) {
    // Shares the connection, so the new query runs in whatever transaction is current there,
    // together with the other's statements.
    return std::unique_ptr<Query>(new Query(other.conn_));
}

Query::~Query() {
    // Release may commit a transaction of the query's own, and that can fail; an exception must
    // not leave a destructor. A caller that needs to know of the failure calls Close before the
    // query goes away.
    try {
        Release();
    } catch (...) {
    }
}

void Query::Release() {
    if (!stmt_) return;
    // Moved out first, so that the query no longer holds the statement even if closing the cursor
    // throws, while the local pointer keeps it alive to the end.
    auto s = std::move(stmt_);
    s->busy = false;
    // Nobody can read its count any more.
    s->contagemPendente = false;
    // A negative value means the count was still to be asked; with the statement gone it settles
    // at 0.
    if (rowsAffected_ < 0) rowsAffected_ = 0;
    // A statement that is not in the cache goes away with the last query using it.
    s->CloseCursor(true);
}

void Query::SetSQL(const std::string& sql) {
    // The former statement is given back before the cache is searched, so setting the same text
    // again can find it idle and take it once more.
    Release();
    rowsAffected_ = 0;
    nomeRegistro_.clear();
    sql_ = sql;
    auto it = conn_->cache.find(sql);
    if (it != conn_->cache.end()) {
        parsed_ = it->second->parsed;
        // The parsed text is shared even while another query is using the cached statement; the
        // prepared form is taken only when idle, otherwise Ready acquires one at execution.
        if (!it->second->busy && it->second->stmt) {
            stmt_ = it->second;
            stmt_->busy = true;
            stmt_->lastUse = ++conn_->clock;
        }
    } else {
        parsed_ = detail::ParseSql(sql);
    }
    // Setting the text empties the parameters, even when it is the same as before, and references
    // to the former ones are no longer good. The names point into `parsed_`, which the query keeps
    // alive.
    params_.assign(parsed_->names.size(), Param());
    for (std::size_t i = 0; i < params_.size(); ++i) params_[i].name_ = &parsed_->names[i];
}

Param* Query::FindParam(std::string_view name) {
    if (!parsed_) return nullptr;
    auto it = parsed_->index.find(name);
    return it == parsed_->index.end() ? nullptr : &params_[static_cast<std::size_t>(it->second)];
}

Param& Query::ParamByName(std::string_view name) {
    if (Param* p = FindParam(name)) return *p;
    throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

Param& Query::Params(int index) {
    if (index < 0 || index >= ParamCount())
        throw EDatabaseError("Parameter index " + std::to_string(index) + " out of range");
    return params_[static_cast<std::size_t>(index)];
}

detail::Statement& Query::Ready() {
    conn_->RequireOpen();
    if (!parsed_) throw EDatabaseError("No SQL statement");
    // A statement already held and prepared is used again as it is; this is what makes repeated
    // executions with new parameters cheap.
    if (stmt_ && stmt_->stmt) return *stmt_;
    if (stmt_) {  // its connection was closed and opened again
        stmt_->busy = false;
        stmt_.reset();
    }
    stmt_ = conn_->Acquire(sql_, parsed_);
    return *stmt_;
}

void Query::Prepare() { Ready(); }

Query::StatementKind Query::Kind() {
    // The type is the server's answer, so asking for it prepares the statement if it was not
    // prepared yet.
    switch (Ready().stmtType) {
    case isc_info_sql_stmt_select: return StatementKind::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementKind::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementKind::Insert;
    case isc_info_sql_stmt_update: return StatementKind::Update;
    case isc_info_sql_stmt_delete: return StatementKind::Delete;
    case isc_info_sql_stmt_exec_procedure: return StatementKind::ExecProcedure;
    case isc_info_sql_stmt_ddl: return StatementKind::Ddl;
    default: return StatementKind::Other;
    }
}

std::string Query::Plan() {
    detail::Statement& s = Ready();
    const char* plano = s.stmt->getPlan(&conn_->status, false);
    conn_->Check();
    return plano ? std::string(plano) : std::string();
}

void Query::Open() {
    detail::Statement& s = Ready();
    detail::PerfilMedida medida(sql_, detail::PerfilEtapa::Executa);
    // Opening again ends the previous reading first, committing the transaction if it was the
    // statement's own.
    s.CloseCursor(true);
    s.hasRow = false;
    rowsAffected_ = 0;
    auto& c = *conn_;
    auto& st = c.status;
    if (!s.IsSelect()) {
        if (!s.HasOutput()) throw EDatabaseError("Cursor not returned from Query");
        // EXECUTE PROCEDURE and RETURNING give one row.
        ExecSQL();
        // Set after ExecSQL, which leaves the statement closed. With no cursor open, the first
        // Next only marks the end, so the usual loop over the rows runs once.
        s.active = true;
        s.eof = false;
        return;
    }
    ITransaction* tra = c.Current();
    bool own = false;
    if (!tra) {
        // Reading for update needs a transaction that can write. With none open, one is started
        // for this query and lasts until its cursor is closed.
        if (s.stmtType == isc_info_sql_stmt_select_for_upd) {
            tra = c.StartWrite();
            own = true;
        } else {
            tra = c.ReadTransaction();
        }
    }
    auto run = [&](ITransaction* t, bool ownT) {
        // Recorded before binding, so that if anything below fails CloseCursor finds the
        // transaction and ends it when it is the statement's own; the shared one is merely let go.
        s.tra = t;
        s.ownTra = ownT;
        try {
            s.Bind(params_, t);
            s.cursor = s.stmt->openCursor(&st, t, s.inMeta, s.InData(), s.outMeta, 0);
            c.Check();
            s.active = true;
            s.eof = false;
            // The first row is fetched at once, so Eof and IsEmpty answer correctly right after
            // Open.
            s.Fetch();
        } catch (...) {
            s.CloseCursor(false);
            s.hasRow = false;
            throw;
        }
    };
    try {
        try {
            run(tra, own);
        } catch (const DbError& e) {
            // A selectable procedure that writes cannot run in the shared read-only transaction:
            // it runs again in a transaction of its own, committed when the query closes.
            constexpr std::int64_t isc_read_only_trans = 335544361;
            // Only a refusal to write in the shared read transaction is tried again. In a
            // transaction of its own, or in the caller's, the error goes up, since another attempt
            // would leave the caller's work.
            if (own || tra != c.readTra || !e.HasCode(isc_read_only_trans)) throw;
            run(c.StartWrite(), true);
        }
    } catch (const DbError& e) {
        // A locked read (WITH LOCK) that met another station's hold.
        NomeiaConflito(e);
        throw;
    }
}

bool Query::Eof() const { return !stmt_ || stmt_->eof; }

bool Query::IsEmpty() const { return !stmt_ || !stmt_->hasRow; }

bool Query::Active() const { return stmt_ && stmt_->active; }

void Query::Next() {
    if (!stmt_ || stmt_->eof) return;
    detail::PerfilMedida medida(sql_, detail::PerfilEtapa::Busca);
    // The single row of a RETURNING or EXECUTE PROCEDURE has no cursor behind it: moving on just
    // ends the reading.
    if (!stmt_->cursor) {
        stmt_->eof = true;
        return;
    }
    try {
        stmt_->Fetch();
    } catch (const DbError& e) {
        // A locked read takes each row's lock as it fetches it.
        NomeiaConflito(e);
        throw;
    }
}

void Query::Close() {
    if (!stmt_) return;
    // The prepared statement stays with the query, so Open can run it again with other parameters;
    // a transaction of its own is committed here, and a failure of that commit reaches the caller.
    stmt_->CloseCursor(true);
    stmt_->hasRow = false;
}

int Query::RowsAffected() const {
    // A count of -1 was left by ExecSQL to be asked on demand; the answer is kept, so later calls
    // do not reach the server.
    if (rowsAffected_ < 0) rowsAffected_ = stmt_ ? stmt_->Contagem() : 0;
    return rowsAffected_;
}

// Runs the statement in the current transaction, or in one of its own that is committed before
// returning and rolled back on failure. Cursor, row and count of the former execution are dropped
// first, so a failure does not leave their values to be read as the new ones.
LinhasAfetadas Query::ExecSQL() {
    detail::Statement& s = Ready();
    detail::PerfilMedida medida(sql_, detail::PerfilEtapa::Executa);
    s.CloseCursor(true);
    s.hasRow = false;
    s.contagemPendente = false;
    rowsAffected_ = 0;
    auto& c = *conn_;
    auto& st = c.status;
    ITransaction* tra = c.Current();
    ITransaction* own = nullptr;
    if (!tra) tra = own = c.StartWrite();
    // Idle statements would hold the tables this one changes; this one is busy and stays.
    if (s.stmtType == isc_info_sql_stmt_ddl) c.DropIdleStatements();
    try {
        s.Bind(params_, tra);
        if (s.IsSelect()) {
            // A SELECT run this way is opened and closed without fetching, so it gives no rows and
            // a count of 0.
            IResultSet* rs = s.stmt->openCursor(&st, tra, s.inMeta, s.InData(), s.outMeta, 0);
            c.Check();
            rs->close(&st);
            if (detail::Failed(st)) rs->release();
            rowsAffected_ = 0;
        } else {
            s.stmt->execute(&st, tra, s.inMeta, s.InData(), s.HasOutput() ? s.outMeta : nullptr,
                            s.HasOutput() ? s.OutData() : nullptr);
            c.Check();
            // Three ways to the count, cheapest first: an insert of one row is known without
            // asking; in a transaction of its own it is read now, before the commit; otherwise it
            // waits for RowsAffected, and many executions in one transaction avoid the extra call.
            if (s.oneRowInsert) {
                rowsAffected_ = 1;
            } else if (own) {
                rowsAffected_ = s.Contagem(true);
            } else {
                s.contagemPendente = true;
                rowsAffected_ = -1;
            }
            s.hasRow = s.HasOutput();
        }
    } catch (const DbError& e) {
        // The transaction opened here is ended before the error is completed and passed on, so
        // that it holds no locks meanwhile. One that belongs to the caller is left for the caller
        // to decide.
        c.EndOwn(own, false);
        s.NomeiaTextoLongo(params_, e);
        NomeiaConflito(e);
        throw;
    } catch (...) {
        c.EndOwn(own, false);
        throw;
    }
    // The row of RETURNING or EXECUTE PROCEDURE stays readable; its blobs only inside an
    // explicit transaction.
    s.tra = own ? nullptr : tra;
    // Outside the try block, so a commit that fails goes up as it is. `tra` was cleared just
    // before, and a blob of the returned row is refused rather than read in an ended transaction.
    c.EndOwn(own, true);
    return LinhasAfetadas(*this);
}

Field* Query::FindField(std::string_view name) {
    // The columns are known only from the prepared statement: before Prepare, Open or ExecSQL no
    // name is found.
    if (!stmt_ || !stmt_->stmt) return nullptr;
    auto it = stmt_->fieldIndex.find(name);
    return it == stmt_->fieldIndex.end() ? nullptr : &stmt_->fields[static_cast<std::size_t>(it->second)];
}

Field& Query::FieldByName(std::string_view name) {
    if (Field* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

Field& Query::Fields(int index) {
    if (!stmt_ || index < 0 || index >= FieldCount())
        throw EDatabaseError("Field index " + std::to_string(index) + " out of range");
    return stmt_->fields[static_cast<std::size_t>(index)];
}

int Query::FieldCount() const { return stmt_ ? static_cast<int>(stmt_->fields.size()) : 0; }

std::string TextoAparado(Query& q, const char* campo) {
    Field& f = q.FieldByName(campo);
    // A CHAR column comes filled with blanks to its length, which the trim takes off; a null gives
    // an empty text.
    return f.IsNull() ? std::string() : plat::Trim(f.AsString());
}

} // namespace plat::db
