/*
 * Moves values between line edits and variables, in the direction given by dx.saveAndValidate:
 * text is checked and stored on saving, otherwise the variable is shown. The numeric overloads
 * supply a parser and wording, and ExchangeNumber does the rest. Once dx reports a failure,
 * further calls return false without touching their field or variable, so a form can run its
 * exchanges in a row.
 */
#include "ZelWindows.h"

#include <QLineEdit>
#include <cmath>

namespace {
// The class library's texts for a rejected field.
bool Reject(DataExchange& dx, QLineEdit* edit, const QString& message) {
    // The box runs before the focus is set, so that closing it cannot take the focus from the
    // rejected field.
    ModalRunner::Instance().MessageBox(message, QMessageBox::Ok, QMessageBox::Warning);
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
    dx.Fail();
    return false;
}

// Fifteen digits bring a typed decimal back as it was: 0.1 shows as 0.1, where 17 digits would
// show 0.10000000000000001.
QString Number(double v) {
    return QString::number(v, 'g', 15);
}

template <class T, class Parse>
bool ExchangeNumber(DataExchange& dx, QLineEdit* edit, T& value, std::optional<T> min, std::optional<T> max,
                    Parse parse, const QString& kind, const QString& plainMessage) {
    if (dx.Failed())
        return false;
    if (!dx.saveAndValidate) {
        if constexpr (std::is_floating_point_v<T>)
            edit->setText(Number(value));
        else
            edit->setText(QString::number(value));
        return true;
    }
    // Parsed into a local, so a rejected text leaves the caller's value as it was.
    T parsed{};
    if (!parse(edit->text().trimmed(), parsed)) {
        // With both limits known, even unreadable text is answered with the range.
        if (min && max)
            return Reject(dx, edit,
                          QStringLiteral("Please enter %1 between %2 and %3.")
                              .arg(kind, Number(double(*min)), Number(double(*max))));
        return Reject(dx, edit, plainMessage);
    }
    // Both limits are inclusive: with 1 and 10, the input 10 passes and 11 is rejected.
    if ((min && parsed < *min) || (max && parsed > *max))
        return Reject(
            dx, edit,
            QStringLiteral("Please enter %1 between %2 and %3.")
                .arg(kind, Number(double(min ? *min : parsed)), Number(double(max ? *max : parsed))));
    value = parsed;
    return true;
}
} // namespace

namespace ZELDDXFunctions {

bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, QString& value) {
    if (dx.Failed())
        return false;
    if (dx.saveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
    return true;
}

bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, double& value, std::optional<double> min,
                 std::optional<double> max) {
    auto parse = [](const QString& text, double& out) {
        bool ok = false;
        out = text.toDouble(&ok);
        return ok && std::isfinite(out); // a non-finite limit would switch a check off unseen
    };
    return ExchangeNumber<double>(dx, edit, value, min, max, parse, QStringLiteral("a number"),
                                  QStringLiteral("Please enter a number."));
}

bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, int& value, std::optional<int> min,
                 std::optional<int> max) {
    auto parse = [](const QString& text, int& out) {
        bool ok = false;
        // Fails for empty text, for 2.5 and for numbers beyond the int range.
        out = text.toInt(&ok);
        return ok;
    };
    return ExchangeNumber<int>(dx, edit, value, min, max, parse, QStringLiteral("an integer"),
                               QStringLiteral("Please enter an integer."));
}

bool DDX_TextZEL(DataExchange& dx, QLineEdit* edit, unsigned int& value, std::optional<unsigned int> min,
                 std::optional<unsigned int> max) {
    auto parse = [](const QString& text, unsigned int& out) {
        bool ok = false;
        // ExchangeNumber has trimmed the text, so a leading blank cannot hide the minus. This
        // refuses "-0" too.
        if (text.startsWith(u'-'))
            return false;
        out = text.toUInt(&ok);
        return ok;
    };
    return ExchangeNumber<unsigned int>(dx, edit, value, min, max, parse, QStringLiteral("an integer"),
                                        QStringLiteral("Please enter a positive integer."));
}

} // namespace ZELDDXFunctions
