/*
 * Builds the complete text of an e-mail, headers first and body after, from a MailMessage.
 * BuildMime checks the sender and recipients, writes the headers, then picks one of three body
 * shapes: the caller's own parts, a single text, or plain and HTML alternatives, the last two
 * wrapped in a mixed body when there are attachments. Texts are converted to the declared charset
 * before quoted-printable encoding, while attachment bytes go straight to base64. Nothing is kept
 * between calls, but the date, the Message-ID and the boundaries differ from one call to the next.
 */
#include <ctime>

#include "platform/mail/mail.h"
#include "platform/os/paths.h"
#include "platform/random/random.h"
#include "platform/text/text.h"

namespace plat::mail {

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& in) {
    std::string out;
    // Every started group of three bytes costs four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                     static_cast<unsigned char>(in[i + 2]);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
    // "Ma" gives indexes 19, 22 and 4, so "TWE=". An exact multiple of three skips this block.
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Cuts the base64 text into lines of 76 characters, the MIME limit, each with its own CR LF. 100
// bytes become 136 characters, so lines of 76 and 60; empty data gives no line at all.
std::string Base64Lines(const std::string& in) {
    std::string b = Base64(in), out;
    for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

// Text bytes in the charset the message declares.
std::string Encode(const std::string& cp1252, const std::string& charset) {
    if (SameText(charset, "UTF-8")) return Cp1252ToUtf8(cp1252);
    // ISO-8859-1 lacks the Windows-1252 characters 0x80-0x9F.
    std::string out = cp1252;
    // From 0xA0 up the two charsets agree, so those bytes pass unchanged. The euro sign, 0x80 in
    // Windows-1252, becomes '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F) c = '?';
    return out;
}

std::string QuotedPrintable(const std::string& text) {
    // Line breaks become CR LF; lines are kept under 76 characters with soft breaks.
    std::string out, line;
    // A hard flush ends a line of the text itself; a soft one ends in '=', which the reader
    // removes together with the break.
    auto flush = [&](bool hard) {
        out += line;
        out += hard ? "\r\n" : "=\r\n";
        line.clear();
    };
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The CR of a CR LF pair is skipped and the LF makes the break, so the pair counts once. A
        // lone CR or a lone LF also makes one.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            // A blank at the end of a line would be lost in transit.
            if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
                char b = line.back();
                line.pop_back();
                line += '=';
                line += hex[static_cast<unsigned char>(b) >> 4];
                line += hex[static_cast<unsigned char>(b) & 15];
            }
            flush(true);
            continue;
        }
        std::string piece;
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            piece = std::string(1, static_cast<char>(c));
        } else {
            // The byte as '=' and two hex digits: 0xE9 becomes "=E9". It stays one piece so that
            // the length test below cannot split it: with 74 characters waiting, 74 + 3 exceeds 75
            // and the whole piece moves to the next line.
            piece = {'=', hex[c >> 4], hex[c & 15]};
        }
        // A leading dot is left to the transport's dot-stuffing; keep lines short.
        if (line.size() + piece.size() > 75) flush(false);
        line += piece;
    }
    // An unfinished last line still gets its CR LF, because the boundary that may follow has to
    // start on a line of its own. Text that already ended in a break gets no second one.
    if (!line.empty()) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// Control characters count too, so a name holding a line break goes out as base64 and not as a raw
// break in the header.
bool NeedsEncoding(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c < 0x20) return true;
    return false;
}

// RFC 2047 encoded word for a header text with non-ASCII characters.
std::string HeaderText(const std::string& s, const std::string& charset) {
    if (!NeedsEncoding(s)) return s;
    return "=?" + charset + "?B?" + Base64(Encode(s, charset)) + "?=";
}

std::string Address(const std::string& name, const std::string& addr, const std::string& charset) {
    if (name.empty()) return "<" + addr + ">";
    // An encoded word has to stand outside quotes, so only a plain name is quoted. Double quotes
    // inside it become apostrophes, since one would end the quoted name early.
    std::string n = NeedsEncoding(name) ? HeaderText(name, charset) : "\"" + StringReplace(name, "\"", "'", rfReplaceAll) + "\"";
    return n + " <" + addr + ">";
}

std::string Join(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& a : list) out += (out.empty() ? "" : ", ") + ("<" + a + ">");
    return out;
}

std::string ContentTypeOf(const Attachment& a) {
    if (!a.contentType.empty()) return a.contentType;
    // Only reached when the caller gave no type. The extension is compared in lower case, so
    // "NOTA.PDF" is still a PDF.
    std::string ext = LowerCase(ExtractFileExt(a.fileName));
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".xml") return "application/xml";
    if (ext == ".txt") return "text/plain";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".zip") return "application/zip";
    return "application/octet-stream";
}

// The "=_" at the start cannot occur in the encoded content: quoted-printable follows '=' with hex
// digits or a break, and base64 has '=' only as final padding. The random tail keeps boundaries
// apart when one body is nested in another.
std::string Boundary(const char* kind) {
    return std::string("=_mv_") + kind + "_" + RandomString(24, "0123456789abcdefghijklmnopqrstuvwxyz");
}

std::string DateHeader() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // English day and month names, as the format requires, whatever the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Minutes east of UTC. The sign is printed separately, so hours and minutes are taken from the
    // absolute value: -10800 seconds is -180 minutes, printed as "-0300".
    long off = tm.tm_gmtoff / 60;
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+',
                  (off < 0 ? -off : off) / 60, (off < 0 ? -off : off) % 60);
    return buf;
}

// Returns the part's headers, a blank line and the encoded text. BuildMime searches for that blank
// line to separate the two, so it must stay the first one in the result.
std::string TextPart(const std::string& type, const std::string& text, const std::string& charset) {
    return "Content-Type: " + type + "; charset=" + charset + "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
           QuotedPrintable(Encode(text, charset));
}

} // namespace

std::string BuildMime(const MailMessage& m) {
    if (m.from.empty()) throw EMailError("Remetente do e-mail não informado");
    if (m.to.empty() && m.cc.empty() && m.bcc.empty()) throw EMailError("Destinatário do e-mail não informado");
    const std::string cs = m.charset.empty() ? "ISO-8859-1" : m.charset;
    // Each address is later written between angle brackets on a header line; a bracket or line
    // break inside it would end the address or the line too soon.
    for (const auto& list : {m.to, m.cc, m.bcc})
        for (const auto& a : list)
            if (a.find_first_of("\r\n<>") != std::string::npos) throw EMailError("Endereço de e-mail inválido: " + a);
    std::string h;
    h += "Date: " + DateHeader() + "\r\n";
    h += "From: " + Address(m.fromName, m.from, cs) + "\r\n";
    // Bcc recipients count in the checks above but get no header, so the other readers do not see
    // them; SendMail still names them to the server as recipients.
    if (!m.to.empty()) h += "To: " + Join(m.to) + "\r\n";
    if (!m.cc.empty()) h += "Cc: " + Join(m.cc) + "\r\n";
    if (!m.replyTo.empty()) h += "Reply-To: <" + m.replyTo + ">\r\n";
    // Breaks become blanks before HeaderText looks at the subject, so an ASCII subject with a line
    // break stays readable text instead of being encoded.
    h += "Subject: " + HeaderText(StringReplace(StringReplace(m.subject, "\r", " ", rfReplaceAll), "\n", " ", rfReplaceAll), cs) + "\r\n";
    h += "Message-ID: <" + RandomString(20, "0123456789abcdef") + "." + m.from.substr(0, m.from.find('@')) + "@" +
         (m.from.find('@') != std::string::npos ? m.from.substr(m.from.find('@') + 1) : "localhost") + ">\r\n";
    h += "MIME-Version: 1.0\r\n";

    if (!m.parts.empty()) {
        std::string b = Boundary("mix");
        std::string body;
        for (const auto& p : m.parts) body += "--" + b + "\r\n" + TextPart(p.contentType, p.text, cs);
        for (const auto& a : m.attachments) {
            std::string name = HeaderText(a.fileName, cs);
            body += "--" + b + "\r\nContent-Type: " + ContentTypeOf(a) + "; name=\"" + name +
                    "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
                    "\"\r\n\r\n" + Base64Lines(a.data);
        }
        body += "--" + b + "--\r\n";
        return h + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n" + body;
    }

    // The texts: one part, or plain and HTML as alternatives; attachments around them.
    std::string textHeaders, textBody;
    if (!m.htmlText.empty() && !m.plainText.empty()) {
        std::string b = Boundary("alt");
        textHeaders = "Content-Type: multipart/alternative; boundary=\"" + b + "\"\r\n";
        // Plain text comes first because readers show the last alternative they can handle, here
        // the HTML.
        textBody = "--" + b + "\r\n" + TextPart("text/plain", m.plainText, cs) + "--" + b + "\r\n" +
                   TextPart("text/html", m.htmlText, cs) + "--" + b + "--\r\n";
    } else {
        bool html = !m.htmlText.empty();
        std::string part = TextPart(html ? "text/html" : "text/plain", html ? m.htmlText : m.plainText, cs);
        // The headers keep the CR LF of their last line and the blank line is dropped, giving the
        // same form as the alternatives branch. The returns below put the blank line back with one
        // "\r\n".
        size_t split = part.find("\r\n\r\n");
        textHeaders = part.substr(0, split + 2);
        textBody = part.substr(split + 4);
    }
    if (m.attachments.empty()) return h + textHeaders + "\r\n" + textBody;
    std::string b = Boundary("mix");
    // The text's own headers move inside the first part, and the message itself is declared
    // multipart/mixed.
    std::string body = "--" + b + "\r\n" + textHeaders + "\r\n" + textBody;
    for (const auto& a : m.attachments) {
        std::string name = HeaderText(a.fileName, cs);
        body += "--" + b + "\r\nContent-Type: " + ContentTypeOf(a) + "; name=\"" + name +
                "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
                "\"\r\n\r\n" + Base64Lines(a.data);
    }
    body += "--" + b + "--\r\n";
    return h + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n" + body;
}

} // namespace plat::mail
