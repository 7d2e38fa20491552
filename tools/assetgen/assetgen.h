#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace assetgen {

// Writes files below the output folder, creating sub-folders, and collects failures.
class Writer {
public:
    explicit Writer(QString root) : root_(std::move(root)) {}
    void image(const QString &relative, const QImage &image);
    void bytes(const QString &relative, const QByteArray &data);
    QString path(const QString &relative) const; // creates the parent folder
    void fail(const QString &why) { failures_ << why; }
    const QStringList &failures() const { return failures_; }

private:
    QString root_;
    QStringList failures_;
};

using Generator = std::function<void(Writer &)>;
// Each asset family registers itself with a static Registration in its own file.
std::vector<Generator> &generators();
struct Registration {
    explicit Registration(Generator g) { generators().push_back(std::move(g)); }
};

} // namespace assetgen
