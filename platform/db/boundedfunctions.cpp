// The engine's functions whose cost grows with the product of their arguments' lengths, on every
// connection: trim, ltrim and rtrim with a set of characters, instr and replace give the engine's
// own results in time linear in their texts; json_patch refuses texts whose sizes multiply past a
// bound. printf and format give their whole result up to the length of a value, that length
// included, and fail naming the bound one byte past it, where the engine's own gives Null (a few
// bytes short of its bound, too). The engine checks no progress inside one call, so these keep
// every call of a person's statement short.

#include "platform/db/internal.h"

#include <sqlite3.h>


#include <climits>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db::detail {

namespace {

thread_local QString lastRefusal;

void refuse(sqlite3_context* ctx, const QString& why) {
    lastRefusal = why;
    const QByteArray u = why.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

QString number(qint64 n) { return QStringLiteral("%L1").arg(n); }

qint64 lengthBound(sqlite3_context* ctx) {
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// ---------------------------------------------------------------------------------------------
// trim, ltrim, rtrim with a set of characters

// Byte work one trim may do before it gives up; a text of valid UTF-8 never comes near it (it
// does a few bytes of work per byte of the text).
constexpr qint64 kTrimWork = 20'000'000;

// The set's characters as the engine splits them: a byte, and when it is 0xc0 or above every
// continuation byte after it; the set ends at its first zero byte. A character stripped is the
// first of the set that the text holds at that end, so each remembers its place in the set.
struct CharSet {
    std::unordered_map<std::string_view, int> place;
    std::vector<bool> lengths;  // lengths[n]: some character of n bytes is in the set
    int longest = 0;
    explicit CharSet(const unsigned char* z) {
        int i = 0;
        while (*z) {
            const unsigned char* start = z;
            if (*z++ >= 0xc0)
                while (continuation(*z)) ++z;
            const int n = int(z - start);
            place.emplace(std::string_view(reinterpret_cast<const char*>(start), size_t(n)), i++);
            if (n >= int(lengths.size())) lengths.resize(size_t(n) + 1, false);
            lengths[size_t(n)] = true;
            longest = std::max(longest, n);
        }
    }
    // The place of `s` in the set, or -1.
    int find(const unsigned char* s, int n) const {
        if (n >= int(lengths.size()) || !lengths[size_t(n)]) return -1;
        const auto it = place.find(std::string_view(reinterpret_cast<const char*>(s), size_t(n)));
        return it == place.end() ? -1 : it->second;
    }
};

template <int Sides>  // 1 left, 2 right, 3 both
void trimSet(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    const unsigned char* z = sqlite3_value_text(argv[0]);
    if (!z) return;
    qint64 n = sqlite3_value_bytes(argv[0]);
    const unsigned char* chars = sqlite3_value_text(argv[1]);
    if (!chars) return;
    const CharSet set(chars);
    qint64 work = 0;
    auto tooLong = [&] {
        refuse(ctx, QStringLiteral("recortar un texto de %1 bytes con un conjunto de %2 caracteres tomaría demasiado "
                                   "tiempo: use textos más cortos")
                        .arg(number(sqlite3_value_bytes(argv[0])), number(qint64(set.place.size()))));
    };
    if (!set.place.empty()) {
        if (Sides & 1) {
            while (n > 0) {
                // Whatever of the set begins here: one byte, or a lead byte with the continuation
                // bytes after it, any number of them.
                int most = 1;
                if (z[0] >= 0xc0)
                    while (most < n && most < set.longest && continuation(z[most])) ++most;
                int best = -1, len = 0;
                for (int l = 1; l <= most; ++l) {
                    const int p = set.find(z, l);
                    if (p >= 0 && (best < 0 || p < best)) best = p, len = l;
                    work += l;
                }
                if (best < 0) break;
                z += len;
                n -= len;
                if (work > kTrimWork) return tooLong();
            }
        }
        if (Sides & 2) {
            while (n > 0) {
                // A character that ends here is the last byte alone, or a lead byte with every
                // continuation byte after it.
                int best = set.find(z + n - 1, 1), len = 1;
                int run = 0;
                while (run < n && run < set.longest && continuation(z[n - 1 - run])) ++run;
                if (run > 0 && run < n && z[n - 1 - run] >= 0xc0) {
                    const int p = set.find(z + n - 1 - run, run + 1);
                    if (p >= 0 && (best < 0 || p < best)) best = p, len = run + 1;
                }
                work += run + 2;
                if (best < 0) break;
                n -= len;
                if (work > kTrimWork) return tooLong();
            }
        }
    }
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(z), int(n), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------------------------------------
// instr, replace

const unsigned char* search(const unsigned char* hay, qint64 nHay, const unsigned char* needle, qint64 nNeedle) {
    return static_cast<const unsigned char*>(memmem(hay, size_t(nHay), needle, size_t(nNeedle)));
}

void instr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int typeHay = sqlite3_value_type(argv[0]);
    const int typeNeedle = sqlite3_value_type(argv[1]);
    if (typeHay == SQLITE_NULL || typeNeedle == SQLITE_NULL) return;
    // Two blobs compare as bytes; otherwise both are read as text and the place counts characters.
    sqlite3_value* copies[2] = {nullptr, nullptr};
    const unsigned char* hay;
    const unsigned char* needle;
    qint64 nHay, nNeedle;
    bool text = true;
    if (typeHay == SQLITE_BLOB && typeNeedle == SQLITE_BLOB) {
        hay = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
        nHay = sqlite3_value_bytes(argv[0]);
        needle = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
        nNeedle = sqlite3_value_bytes(argv[1]);
        text = false;
    } else {
        sqlite3_value* a = argv[0];
        sqlite3_value* b = argv[1];
        if (typeHay == SQLITE_BLOB || typeNeedle == SQLITE_BLOB) {
            a = copies[0] = sqlite3_value_dup(argv[0]);
            b = copies[1] = sqlite3_value_dup(argv[1]);
            if (!a || !b) {
                sqlite3_value_free(copies[0]);
                sqlite3_value_free(copies[1]);
                return sqlite3_result_error_nomem(ctx);
            }
        }
        hay = sqlite3_value_text(a);
        nHay = sqlite3_value_bytes(a);
        needle = sqlite3_value_text(b);
        nNeedle = sqlite3_value_bytes(b);
    }
    qint64 place = 1;
    if (nNeedle > 0 && needle && hay) {
        const unsigned char* from = hay;
        const unsigned char* found = nullptr;
        // A text matches only where a character begins.
        while ((found = search(from, nHay - (from - hay), needle, nNeedle)) && text && continuation(*found) &&
               found != hay)
            from = found + 1;
        if (!found) {
            place = 0;
        } else if (text) {
            // The engine steps a character at a time: the first byte, then every byte that is not
            // a continuation byte.
            for (const unsigned char* c = hay + 1; c <= found; ++c) place += continuation(*c) ? 0 : 1;
        } else {
            place = found - hay + 1;
        }
    } else if (nNeedle > 0) {
        place = 0;
    }
    sqlite3_value_free(copies[0]);
    sqlite3_value_free(copies[1]);
    sqlite3_result_int64(ctx, place);
}

void replace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const unsigned char* s = sqlite3_value_text(argv[0]);
    if (!s) return;
    const qint64 nS = sqlite3_value_bytes(argv[0]);
    const unsigned char* pattern = sqlite3_value_text(argv[1]);
    if (!pattern) return;
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const qint64 nPattern = sqlite3_value_bytes(argv[1]);
    const unsigned char* rep = sqlite3_value_text(argv[2]);
    if (!rep) return;
    const qint64 nRep = sqlite3_value_bytes(argv[2]);
    const qint64 bound = lengthBound(ctx);
    QByteArray out;
    out.reserve(int(std::min<qint64>(nS, bound) + 1));
    qint64 at = 0;
    while (at <= nS - nPattern) {
        const unsigned char* found = search(s + at, nS - at, pattern, nPattern);
        if (!found) break;
        const qint64 i = found - s;
        out.append(reinterpret_cast<const char*>(s + at), int(i - at));
        out.append(reinterpret_cast<const char*>(rep), int(nRep));
        at = i + nPattern;
        if (out.size() > bound) return sqlite3_result_error_toobig(ctx);
    }
    out.append(reinterpret_cast<const char*>(s + at), int(nS - at));
    if (out.size() > bound) return sqlite3_result_error_toobig(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------------------------------------
// printf, format, json_patch: the engine's own, run on a connection of their own

// The product of json_patch's two texts' sizes past which it is refused: the engine merges
// every member of one with every member of the other, and 20 KB by 20 KB (or 100 KB by 4 KB)
// take a few hundredths of a second.
constexpr qint64 kPatchProduct = 400'000'000;

// A connection in memory on which the engine's own printf, format and json_patch run with the
// caller's values; one per thread, as a connection belongs to the thread that uses it.
class Engine {
public:
    ~Engine() {
        for (auto& [sql, st] : statements_) sqlite3_finalize(st);
        sqlite3_close(h_);
    }
    enum class Given { Value, Null, TooLong, Error };
    // The engine's `function` of `argv` into `ctx`, its results allowed `room` bytes past the
    // caller's bound on a value's length (the engine's text builder fails a few bytes short of its
    // limit and gives Null, so a result the bound admits needs that room to come out whole); a
    // result past the caller's bound is TooLong and never reaches `ctx`. A `probe` puts a byte
    // before the first argument (printf's format) and sets nothing in `ctx`: its result is never
    // empty, so Null then tells a result past the room from one the engine leaves Null.
    Given call(sqlite3_context* ctx, const char* function, int argc, sqlite3_value** argv, qint64 room = 0,
               bool probe = false) {
        if (!h_ && sqlite3_open_v2(":memory:", &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            sqlite3_result_error_nomem(ctx);
            return Given::Error;
        }
        const qint64 bound = lengthBound(ctx);
        sqlite3_limit(h_, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(bound + room + (probe ? 1 : 0), INT_MAX)));
        QByteArray sql = QByteArray("SELECT ") + function + '(';
        for (int i = 0; i < argc; ++i) sql += i ? ",?" : probe ? "'x'||?" : "?";
        sql += ')';
        sqlite3_stmt*& st = statements_[sql];
        if (!st && sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            if (!probe) sqlite3_result_error(ctx, sqlite3_errmsg(h_), -1);
            return probe ? Given::TooLong : Given::Error;
        }
        for (int i = 0; i < argc; ++i) sqlite3_bind_value(st, i + 1, argv[i]);
        Given given = Given::Value;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                given = Given::Null;
            else if (!probe && sqlite3_column_bytes(st, 0) > bound)
                given = Given::TooLong;
            else if (!probe)
                sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
        } else if (sqlite3_errcode(h_) == SQLITE_TOOBIG) {
            given = Given::TooLong;
        } else {
            given = Given::Error;
            if (!probe) {
                sqlite3_result_error(ctx, sqlite3_errmsg(h_), -1);
                sqlite3_result_error_code(ctx, SQLITE_ERROR);
            }
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return given;
    }

private:
    sqlite3* h_ = nullptr;
    std::map<QByteArray, sqlite3_stmt*> statements_;
};

Engine& engine() {
    thread_local Engine e;
    return e;
}

// The room past the bound that printf's result may take inside the engine: a result the bound
// admits always comes out whole, and one past the bound by any number of bytes is refused.
constexpr qint64 kPrintfRoom = 64;

template <const char* Name>
void printfLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    using Given = Engine::Given;
    const Given g = engine().call(ctx, Name, argc, argv, kPrintfRoom);
    if (g == Given::Value || g == Given::Error) return;
    // Null: the engine's own for this format, or a result too long for the room; the probe tells.
    if (g == Given::Null && engine().call(ctx, Name, argc, argv, kPrintfRoom, true) == Given::Value) return;
    refuse(ctx, QStringLiteral("el resultado de %1 pasaría de %2 bytes, el tamaño máximo de un valor")
                    .arg(QLatin1String(Name), number(lengthBound(ctx))));
}

constexpr char kPrintf[] = "printf";
constexpr char kFormat[] = "format";

void jsonPatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const qint64 a = sqlite3_value_bytes(argv[0]), b = sqlite3_value_bytes(argv[1]);
    if (a * b > kPatchProduct)
        return refuse(ctx, QStringLiteral("json_patch con textos de %1 y %2 bytes tomaría demasiado tiempo: el producto "
                                          "de sus tamaños pasa de %3; use textos más cortos")
                               .arg(number(a), number(b), number(kPatchProduct)));
    switch (engine().call(ctx, "json_patch", argc, argv)) {
    case Engine::Given::Value:
        sqlite3_result_subtype(ctx, 'J');
        break;
    case Engine::Given::TooLong:
        sqlite3_result_error_toobig(ctx);
        break;
    case Engine::Given::Null:
    case Engine::Given::Error:
        break;
    }
}

}  // namespace

QString takeFunctionRefusal() {
    QString r;
    std::swap(r, lastRefusal);
    return r;
}

void addBoundedFunctions(sqlite3* h) {
    // As the engine's own: the same result for the same values, and harmless in a stored object.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(h, "trim", 2, flags, nullptr, &trimSet<3>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "ltrim", 2, flags, nullptr, &trimSet<1>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "rtrim", 2, flags, nullptr, &trimSet<2>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "instr", 2, flags, nullptr, &instr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "replace", 3, flags, nullptr, &replace, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "printf", -1, flags, nullptr, &printfLike<kPrintf>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "format", -1, flags, nullptr, &printfLike<kFormat>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "json_patch", 2, flags, nullptr, &jsonPatch, nullptr, nullptr, nullptr);
}

}  // namespace db::detail
