/*
 * Declares the withdrawal form. Its constructor is private and reached only through open;
 * accessors expose its fields, error texts and buttons, and the submitted signal reports an
 * accepted request. The lobby is held twice: as a QPointer for use, and as a plain QObject pointer
 * for comparison in the event filter.
 */
#pragma once

#include "widgets/icons.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tarvo {

class DialogButton;
class GameSelection;

// The withdrawal request form, the panel of a modal layer over the lobby until closed.
class WithdrawalDialog : public QWidget {
    Q_OBJECT
public:
    // Texts that submit shows under a field, and that amountError and passwordError then return.
    static inline const QString kRequired = QStringLiteral("Required");
    static inline const QString kInvalidAmount = QStringLiteral("Enter a valid amount");

    // Opens the form for `role` over `lobby`.
    static WithdrawalDialog *open(const QString &role, GameSelection *lobby);

    QString role() const { return role_; }
    QString roleLabel() const;
    QLineEdit *roleField() const { return roleField_; }
    QLineEdit *amountField() const { return amount_; }
    QLineEdit *passwordField() const { return password_; }
    QString amountError() const;
    QString passwordError() const;
    QAbstractButton *submitButton() const;
    QAbstractButton *cancelButton() const;
    bool isSubmitting() const { return submitting_; }

    void submit();

Q_SIGNALS:
    // The request was accepted and the dialog is closing.
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Private: the form is only made by open, which also puts it into a modal layer.
    WithdrawalDialog(const QString &role, GameSelection *lobby);
    QLineEdit *buildDialogField(const QString &label, const QString &hint, std::optional<Icon> icon, bool hidden,
                                QLabel **error, QLabel **labelOut = nullptr);
    void setSubmitting(bool submitting);
    void relayout();
    void closeDialog();

    QPointer<GameSelection> lobby_;
    // Used only for comparison in eventFilter, never dereferenced.
    const QObject *lobbyObject_;
    QString role_;
    QLabel *title_ = nullptr;
    QLabel *roleLabel_ = nullptr;
    QLineEdit *roleField_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLabel *amountError_ = nullptr;
    QLabel *passwordError_ = nullptr;
    DialogButton *cancel_ = nullptr;
    DialogButton *submit_ = nullptr;
    // Set from a valid submit until a refusal or a close; while set, submit returns at once.
    bool submitting_ = false;
};

} // namespace tarvo
