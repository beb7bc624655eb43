#pragma once

// A number as the user's settings hold it, beside the number the panel runs with in its place.
// A stored value the panel cannot run with (a read interval of 0 ms, a negative time-out, an
// address the bus cannot carry) is replaced in use by the nearest safe one, but it is still the
// user's value: the next save writes it back unchanged, unless the value in use has been
// changed since (in the dialog, say), which then is what gets saved.
class KeptNumber {
public:
    // What to save while `inUse` is the value the panel runs with.
    int forSave(int inUse) const { return m_loaded && inUse == m_inUse ? m_stored : inUse; }

    // A load found `stored`; the panel runs with `inUse`.
    void loaded(int stored, int inUse)
    {
        m_loaded = true;
        m_stored = stored;
        m_inUse = inUse;
    }

private:
    bool m_loaded = false;
    int m_stored = 0;
    int m_inUse = 0;
};
