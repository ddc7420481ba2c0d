/*
 * Assembles one binary measurement file in memory from plain fields whose defaults describe a
 * consistent file. The header goes out first, as length-prefixed strings and little-endian numbers
 * in a fixed order, and the two value arrays follow as raw doubles. A test changes a field, then
 * calls bytes() for the whole file or header() to find where the payload starts.
 */
#pragma once

// Writes MicroNIR .sam bytes the way the instrument software lays them out, so tests can make
// valid files and damage them on purpose.
#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <vector>

struct SamBuilder
{
    QByteArray tag = "MNIR";
    QByteArray second = "3.1";
    quint32 scan_type = 1;
    // The counts are written as given and not taken from the vectors, so a test can make them
    // disagree.
    quint32 n_processed = 125;
    quint32 n_raw = 125;
    quint32 word4 = 0;
    quint32 model = 1700;
    QByteArray name = "Basalt-1";
    QByteArray serial = "M1-0001234";
    double temperature = 29.5;
    double wl_start = 908.0;
    double wl_end = 1676.0;
    qint64 ticks = 638505760891234567; // 2024-05-06 07:08:09.1234567
    QByteArray mode = "Reflectance";
    std::vector<double> absorbance = std::vector<double>(125, 0.25);
    std::vector<double> raw = std::vector<double>(125, 30000.0);
    QByteArray trailing;

    // The length goes first, seven bits to a byte, lowest bits first, with the top bit set while
    // more follow: 200 gives C8 01. The do loop makes an empty text write a single zero byte.
    static void put_string(QByteArray &out, const QByteArray &text)
    {
        quint64 length = quint64(text.size());
        do {
            quint8 byte = length & 0x7F;
            length >>= 7;
            if (length)
                byte |= 0x80;
            out.append(char(byte));
        } while (length);
        out.append(text);
    }
    template <typename T> static void put(QByteArray &out, T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(T));
    }
    static void put_double(QByteArray &out, double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(out, bits);
    }

    // The bytes up to the end of the header (before the payload).
    QByteArray header() const
    {
        QByteArray out;
        put_string(out, tag);
        put_string(out, second);
        for (quint32 word : { scan_type, n_processed, n_raw, word4, model })
            put(out, word);
        put_string(out, name);
        out.append('\0');
        put_string(out, serial);
        put_double(out, temperature);
        put_double(out, wl_start);
        put_double(out, wl_end);
        put(out, ticks);
        out.append(4, '\0');
        put_string(out, mode);
        out.append(24, '\x11');
        return out;
    }
    QByteArray bytes() const
    {
        QByteArray out = header();
        for (double v : absorbance)
            put_double(out, v);
        for (double v : raw)
            put_double(out, v);
        out.append(trailing);
        return out;
    }
};
