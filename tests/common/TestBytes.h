#pragma once
// Byte strings written as lists of numbers, as protocol tests like to spell them.
#include <QByteArray>
#include <initializer_list>

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}
