/*
 * Turns a HostState into bytes and back. Encoding appends the fields to a Writer in a fixed order,
 * and decoding pulls them from a Reader in that same order, where the first short read ends the
 * attempt. No field carries a tag, so the two lists must change together, and a new layout needs a
 * new format_version or old data would be misread. With both texts empty the result is 104 bytes
 * long.
 */
#include "service/host_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vlhost {

namespace {

constexpr std::string_view magic = "VLHS";
constexpr std::uint32_t format_version = 1;

class Writer {
public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    template <size_t N>
    void array(const std::array<std::uint8_t, N>& a) {
        bytes(a.data(), N);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i64(std::int64_t v) {
        // Shifting the unsigned form keeps the bit pattern of negative values: -1 becomes eight
        // 0xFF bytes.
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void text(const std::string& s) {
        // The length has 16 bits, so a longer text is cut to its first 65535 bytes and the prefix
        // still matches what follows.
        const auto n = static_cast<std::uint16_t>(std::min<size_t>(s.size(), 0xFFFF));
        out_.push_back(static_cast<std::uint8_t>(n));
        out_.push_back(static_cast<std::uint8_t>(n >> 8));
        bytes(s.data(), n);
    }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& in) : in_(in) {}
    bool bytes(void* data, size_t n) {
        // pos_ never passes size(), so the subtraction cannot wrap. A short read copies nothing
        // and leaves pos_ where it was.
        if (in_.size() - pos_ < n) return false;
        std::memcpy(data, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    template <size_t N>
    bool array(std::array<std::uint8_t, N>& a) {
        return bytes(a.data(), N);
    }
    bool u32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
        return true;
    }
    bool i64(std::int64_t& v) {
        std::uint8_t b[8];
        if (!bytes(b, 8)) return false;
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool text(std::string& s) {
        std::uint8_t b[2];
        if (!bytes(b, 2)) return false;
        // Low byte first: 0x2C 0x01 gives 300. The resize comes before the bytes are known to be
        // there, so after a false return the content means nothing.
        s.resize(static_cast<size_t>(b[0] | (b[1] << 8)));
        return bytes(s.data(), s.size());
    }
    bool at_end() const { return pos_ == in_.size(); }

private:
    // Held by reference: the vector must outlive the Reader.
    const std::vector<std::uint8_t>& in_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<std::uint8_t> encode_host_state(const HostState& s) {
    Writer w;
    w.bytes(magic.data(), magic.size());
    w.u32(format_version);
    w.array(s.identity);
    w.text(s.api_base);
    w.array(s.salt);
    w.array(s.pin_hash);
    w.u32(s.iterations);
    w.u32(s.remote_access_enabled ? 1 : 0);
    w.text(s.pairing_code);
    w.i64(s.pairing_expires_ms);
    w.u32(s.failed_pin_attempts);
    w.i64(s.locked_until_ms);
    return w.take();
}

std::optional<HostState> decode_host_state(const std::vector<std::uint8_t>& bytes) {
    Reader r(bytes);
    char head[4];
    std::uint32_t version = 0, flags = 0;
    HostState s;
    if (!r.bytes(head, 4) || std::string_view(head, 4) != magic) return std::nullopt;
    if (!r.u32(version) || version != format_version) return std::nullopt;
    const bool ok = r.array(s.identity) && r.text(s.api_base) && r.array(s.salt) &&
                    r.array(s.pin_hash) && r.u32(s.iterations) && r.u32(flags) &&
                    r.text(s.pairing_code) && r.i64(s.pairing_expires_ms) &&
                    r.u32(s.failed_pin_attempts) && r.i64(s.locked_until_ms);
    // Flags other than 0 and 1 are refused, so whatever decodes also encodes back to the same
    // bytes.
    if (!ok || !r.at_end() || flags > 1) return std::nullopt;
    s.remote_access_enabled = flags == 1;
    return s;
}

}  // namespace vlhost
