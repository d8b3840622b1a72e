#pragma once
// A station error with a message for the operator (shown by the error window).

#include <QString>
#include <stdexcept>

namespace station {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace station
