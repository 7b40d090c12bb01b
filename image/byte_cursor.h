#pragma once
// A bounded read position over a file's bytes: every read says whether the data held it.

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }
    // The bytes at the current position; only remaining() of them may be read.
    const uint8_t* current() const { return data_ + pos_; }

    bool seek(size_t position) {
        if (position > size_) return false;
        pos_ = position;
        return true;
    }
    bool skip(size_t count) {
        if (count > remaining()) return false;
        pos_ += count;
        return true;
    }
    bool readU8(uint8_t& value) {
        if (remaining() < 1) return false;
        value = data_[pos_++];
        return true;
    }
    bool readU16(uint16_t& value) {
        if (remaining() < 2) return false;
        value = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool readU32(uint32_t& value) {
        if (remaining() < 4) return false;
        value = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
                uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool readI32(int32_t& value) {
        uint32_t raw;
        if (!readU32(raw)) return false;
        value = int32_t(raw);
        return true;
    }
    bool readBytes(void* destination, size_t count) {
        if (count > remaining()) return false;
        if (count) std::memcpy(destination, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    // A view of the next count bytes, moving past them; null when the data is shorter.
    const uint8_t* take(size_t count) {
        if (count > remaining()) return nullptr;
        const uint8_t* at = data_ + pos_;
        pos_ += count;
        return at;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
