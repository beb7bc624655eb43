#pragma once
// A serial line whose far end is a script of bytes: everything written is recorded, reads
// take the next bytes of the script, and an exhausted script reads as a time-out. Lets the
// link's real reply path run on arbitrary input without a device.
#include "SerialIo.h"

#include <algorithm>
#include <cstring>
#include <vector>

class ScriptedLine final : public SerialIo {
public:
    ScriptedLine(const std::uint8_t* bytes, std::size_t size) : m_script(bytes, bytes + size) {}

    int write(const std::uint8_t* bytes, int count) override
    {
        m_written.insert(m_written.end(), bytes, bytes + count);
        return count;
    }
    int read(std::uint8_t* out, int count, int) override
    {
        const int n = std::min<int>(count, static_cast<int>(m_script.size() - m_pos));
        if (n > 0)
            std::memcpy(out, m_script.data() + m_pos, static_cast<std::size_t>(n));
        m_pos += static_cast<std::size_t>(n);
        return n;
    }
    // The script is what the unit says after each request, so a purge before sending must
    // not throw it away.
    void purge() override {}

    const std::vector<std::uint8_t>& written() const { return m_written; }

private:
    std::vector<std::uint8_t> m_script;
    std::size_t m_pos = 0;
    std::vector<std::uint8_t> m_written;
};
