#pragma once
// A text most of the objects holding it never have (a scan point's outlier reason): a pointer's
// room when empty instead of a QString's, read and compared as a QString.

#include <QString>
#include <memory>

class RareText {
public:
    RareText() = default;
    RareText(const QString& s) { *this = s; }
    RareText(const RareText& other) { *this = other.Text(); }
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& other) { return *this = other.Text(); }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(const QString& s) {
        if (s.isEmpty())
            text.reset();
        else if (text)
            *text = s;
        else
            text = std::make_unique<QString>(s);
        return *this;
    }

    const QString& Text() const {
        static const QString none;
        return text ? *text : none;
    }
    operator const QString&() const { return Text(); }
    bool isEmpty() const { return !text; }
    void clear() { text.reset(); }

    friend bool operator==(const RareText& a, const RareText& b) { return a.Text() == b.Text(); }
    friend bool operator==(const RareText& a, const QString& b) { return a.Text() == b; }
    friend bool operator==(const RareText& a, const char* b) { return a.Text() == QString::fromUtf8(b); }

private:
    std::unique_ptr<QString> text; // never an empty text
};
