/*
 * Builds and runs the withdrawal request form that sits over the lobby in a modal layer. open
 * creates the dialog under the lobby and then hands it to ModalLayer. The constructor stacks these
 * in one vertical layout: a title row, a disabled role field, amount and password fields with
 * hidden error labels, and Cancel and Submit buttons. submit checks the fields locally, then
 * starts a coroutine that awaits the lobby's submitWithdrawal; depending on the outcome it either
 * re-enables the form or closes it. relayout derives every size and font from Scale, and runs at
 * construction, after error labels change and whenever the lobby resizes.
 */
#include "lobby/ui/withdrawaldialog.h"

#include "core/detached.h"
#include "core/moneyamount.h"
#include "lobby/ui/controls.h"
#include "lobby/ui/gameselection.h"
#include "widgets/modallayer.h"
#include "widgets/moneyamountvalidator.h"
#include "widgets/textfield.h"
#include "widgets/fonts.h"
#include "widgets/scale.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tarvo {

namespace {
// Accent colour, used for the Submit fill, the bank icon and a focused field's border.
const QColor kOrange(0xFF, 0x8A, 0x00);
// Ends of the panel gradient that paintEvent fills the dialog with.
const QColor kPanelTop(0x24, 0x1A, 0x44);
const QColor kPanelBottom(0x12, 0x0C, 0x26);

// Top to bottom, as the panel and the Submit button are filled.
QLinearGradient topToBottom(const QRectF &r, const QColor &top, const QColor &bottom)
{
    // The gradient runs down the left edge, so the colour changes only vertically across r.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    return fill;
}

// Shared look for all three fields. The edit's stylesheet makes it transparent and borderless, so
// the fill and border that TextField paints show through.
const TextField::Look kFieldLook{
    .fontSize = 15,
    .radius = 10,
    .iconLeft = 14,
    .iconSide = 18,
    .textLeft = 42,
    .textLeftBare = 14,
    .textRight = 12,
    .fill = QColor(0, 0, 0, 110),
    .disabledFill = QColor(255, 255, 255, 16),
    .border = QColor(255, 255, 255, 45),
    .focusBorder = kOrange,
    .icon = QColor(255, 255, 255, 180),
    .focusIcon = QColor(255, 255, 255, 180),
    .editStyleSheet = QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"
                                     "QLineEdit:disabled { color: rgba(255,255,255,0.55); }"),
};

// With tapOutsideCloses false, a tap outside the panel does not close it, so a half-filled request
// is not dropped by accident.
const ModalLayer::Style kLayerStyle{
    .barrierLabel = QStringLiteral("Withdrawal Request"),
    .barrier = QColor(0, 0, 0, 150),
    .transition = ModalLayer::Transition::None,
    .duration = {},
    .tapOutsideCloses = false,
};

// Draws one icon over its whole rectangle in a fixed colour. It gets no size of its own; relayout
// finds it by object name and fixes its size.
class IconBox : public QWidget {
public:
    IconBox(Icon icon, const QColor &colour, QWidget *parent) : QWidget(parent), icon_(icon), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintIcon(p, icon_, QRectF(rect()), colour_);
    }

private:
    Icon icon_;
    QColor colour_;
};

} // namespace

// "Cancel" (plain) or "Submit" (orange, a spinner while submitting).
class DialogButton : public BusyButton {
public:
    DialogButton(const QString &text, bool primary, QWidget *parent) : BusyButton(text, parent), primary_(primary) {}

protected:
    // The rounded shape is inset by one pixel so the plain style's 1-pixel pen is not clipped at
    // the edges. A disabled button, as while submitting, is drawn at 55 % opacity.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Scale s = Scale::of(this);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double alpha = isEnabled() ? 1.0 : 0.55;
        p.setOpacity(alpha);
        if (primary_) {
            // Pressed, the primary gradient runs darker(115) to darker(140) instead of
            // lighter(112) to darker(112), so a press reads as a dip.
            p.setBrush(topToBottom(r, isDown() ? kOrange.darker(115) : kOrange.lighter(112),
                                   isDown() ? kOrange.darker(140) : kOrange.darker(112)));
            p.setPen(Qt::NoPen);
        } else {
            p.setBrush(isDown() ? QColor(255, 255, 255, 30) : QColor(255, 255, 255, 10));
            p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        }
        p.drawRoundedRect(r, s.h(10), s.h(10));
        // While busy, the spinner replaces the label; the early return leaves the text undrawn.
        if (isBusy()) {
            paintSpinner(p, r, s.h(20));
            return;
        }
        p.setFont(assetFont(kFontSagona, s.h(15), QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, text());
    }

private:
    bool primary_;
};

// The dialog exists and is already sized against the lobby before the layer takes it. The returned
// pointer lets the caller connect to submitted.
WithdrawalDialog *WithdrawalDialog::open(const QString &role, GameSelection *lobby)
{
    auto *dialog = new WithdrawalDialog(role, lobby);
    ModalLayer::open(lobby, dialog, kLayerStyle);
    return dialog;
}

// Made under the lobby so that it sizes itself by the lobby's window before the layer takes it.
WithdrawalDialog::WithdrawalDialog(const QString &role, GameSelection *lobby)
    : QWidget(lobby), lobby_(lobby), lobbyObject_(lobby), role_(role)
{
    // Object names let widgets be found with findChild, as relayout does for bankIcon.
    setObjectName(QStringLiteral("withdrawalDialog"));
    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(QStringLiteral("Withdrawal Request"), this);
    title_->setStyleSheet(QStringLiteral("color: white;"));
    auto *bankIcon = new IconBox(Icon::Bank, kOrange, this);
    bankIcon->setObjectName(QStringLiteral("bankIcon"));
    titleRow->addWidget(bankIcon);
    titleRow->addWidget(title_, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(6);

    // The role is shown read-only, and roleLabel_ keeps the caption for roleLabel(). With no error
    // pointer no error label is made, so submit never checks this field.
    roleField_ = buildDialogField(QStringLiteral("Request to (") + role + QLatin1Char(')'), QString(), std::nullopt,
                                  false, nullptr, &roleLabel_);
    roleField_->setText(role);
    roleField_->setEnabled(false);
    roleField_->setObjectName(QStringLiteral("roleField"));
    amount_ = buildDialogField(QStringLiteral("Amount"), QStringLiteral("Enter amount"), Icon::Rupee, false, &amountError_);
    amount_->setObjectName(QStringLiteral("amountField"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The validator is parented to the edit, so it goes with it. submit still parses the text with
    // parseMoneyAmount before sending.
    amount_->setValidator(new MoneyAmountValidator(amount_));
    password_ = buildDialogField(QStringLiteral("Password"), QStringLiteral("Enter password"), Icon::Lock, true,
                                 &passwordError_);
    password_->setObjectName(QStringLiteral("withdrawalPassword"));
    // Enter in the password field takes the same path as the Submit button. The submitting_ guard
    // in submit keeps a second press from sending twice.
    connect(password_, &QLineEdit::returnPressed, this, &WithdrawalDialog::submit);

    auto *actions = new QHBoxLayout;
    cancel_ = new DialogButton(QStringLiteral("Cancel"), false, this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    submit_ = new DialogButton(QStringLiteral("Submit"), true, this);
    submit_->setObjectName(QStringLiteral("submitButton"));
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    layout->addLayout(actions);
    connect(cancel_, &QAbstractButton::clicked, this, &WithdrawalDialog::closeDialog);
    connect(submit_, &QAbstractButton::clicked, this, &WithdrawalDialog::submit);

    // Focus given to the dialog goes on to the amount field.
    setFocusProxy(amount_);
    // Watching the lobby lets relayout follow its width. eventFilter matches on lobbyObject_, not
    // lobby_.
    lobby->installEventFilter(this);
    relayout();
}

QLineEdit *WithdrawalDialog::buildDialogField(const QString &label, const QString &hint, std::optional<Icon> icon,
                                              bool hidden, QLabel **error, QLabel **labelOut)
{
    // The cast relies on the constructor having set a QVBoxLayout before any field is built. Each
    // call appends a caption, then the field, then an optional error label below what is already
    // there.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    auto *caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText); // it may carry the agent's role as the server names it
    caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8);"));
    // Dynamic properties tag captions, fields and error labels, so relayout can style them all
    // without a pointer to each.
    caption->setProperty("caption", true);
    auto *field = new TextField(kFieldLook, icon, QString(), this);
    field->setProperty("field", true);
    field->edit()->setPlaceholderText(hint);
    if (hidden) {
        field->edit()->setEchoMode(QLineEdit::Password);
        // Hidden fields also ask input methods not to predict or keep the text.
        field->edit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    layout->addWidget(caption);
    layout->addWidget(field);
    if (labelOut)
        *labelOut = caption;
    if (error) {
        *error = new QLabel(this);
        (*error)->setStyleSheet(QStringLiteral("color: #FF6B6B;"));
        (*error)->setProperty("error", true);
        (*error)->hide();
        layout->addWidget(*error);
    }
    // Callers get the inner QLineEdit rather than the TextField, so text, validators and signals
    // act on it directly.
    return field->edit();
}

QString WithdrawalDialog::roleLabel() const { return roleLabel_->text(); }
// A hidden label counts as no error, so only a currently shown message is reported.
QString WithdrawalDialog::amountError() const { return amountError_->isVisible() ? amountError_->text() : QString(); }
QString WithdrawalDialog::passwordError() const
{
    return passwordError_->isVisible() ? passwordError_->text() : QString();
}
QAbstractButton *WithdrawalDialog::submitButton() const { return submit_; }
QAbstractButton *WithdrawalDialog::cancelButton() const { return cancel_; }

void WithdrawalDialog::submit()
{
    // A second call while a request is in flight does nothing.
    if (submitting_)
        return;
    // check sets or clears one error label and reports whether the field passed. An empty text
    // hides the label.
    auto check = [](QLabel *error, const QString &text) {
        error->setText(text);
        error->setVisible(!text.isEmpty());
        return text.isEmpty();
    };
    // Both checks run before the early return, so an empty amount and an empty password show their
    // errors together.
    const bool amountOk = check(amountError_, amount_->text().isEmpty() ? kRequired : QString());
    const bool passwordOk = check(passwordError_, password_->text().isEmpty() ? kRequired : QString());
    if (!amountOk || !passwordOk) {
        // Error labels appearing or vanishing change the form's height, so the dialog is resized.
        relayout();
        return;
    }
    // Only non-empty text reaches parsing. Text the parser rejects shows kInvalidAmount instead of
    // kRequired.
    const std::optional<double> amount = parseMoneyAmount(amount_->text());
    if (!amount) {
        check(amountError_, kInvalidAmount);
        relayout();
        return;
    }
    // With the lobby gone there is nothing to send to, and the form is left as it is.
    if (!lobby_)
        return;
    setSubmitting(true);
    // The dialog or the lobby may be destroyed while the request is awaited, so both go in as
    // guarded pointers. The password and amount are copied at this moment.
    QPointer<WithdrawalDialog> self(this);
    // The lambda is called at once and its task handed to runDetached, so submit returns without
    // waiting for the answer.
    runDetached([](QPointer<WithdrawalDialog> self, QPointer<GameSelection> lobby, QString password,
                   double amount) -> QCoro::Task<> {
        using Outcome = LobbyFlows::WithdrawalResult::Outcome;
        // Suspends until the lobby reports an outcome.
        const Outcome outcome = co_await lobby->submitWithdrawal(password, amount);
        // The dialog may have been closed and deleted meanwhile; if so, nothing more is touched.
        if (!self)
            co_return;
        // submitted is emitted only for Accepted, and before the dialog closes.
        if (outcome == Outcome::Accepted)
            Q_EMIT self->submitted();
        // Only a refusal keeps the form open for another try.
        if (outcome == Outcome::Refused) {
            self->setSubmitting(false);
        } else {
            // Perhaps accepted: closed, so that the same request is not sent twice by mistake.
            self->closeDialog();
        }
    }(self, lobby_, password_->text(), *amount));
}

// Keeps the flag, the layer's hold and both buttons in step. While submitting, both buttons are
// disabled and Submit shows its spinner.
void WithdrawalDialog::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    if (ModalLayer *layer = ModalLayer::of(this))
        layer->setHeld(submitting);
    cancel_->setEnabled(!submitting);
    submit_->setEnabled(!submitting);
    submit_->setBusy(submitting);
}

void WithdrawalDialog::closeDialog() { dismissModalOf(this); }

bool WithdrawalDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain QObject: the lobby may be half destroyed when its last events arrive.
    if (watched == lobbyObject_ && event->type() == QEvent::Resize)
        relayout();
    // The event is passed on unchanged, so the lobby still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void WithdrawalDialog::relayout()
{
    // Skipped once the lobby is gone, since the width comes from it.
    if (!lobby_)
        return;
    const Scale s = Scale::of(this);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Every size passes through s.h, so the panel's margins, fonts and controls scale together.
    const int pad = int(s.h(22));
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(int(s.h(7)));
    title_->setFont(assetFont(kFontSagona, s.h(20), QFont::Bold));
    if (auto *icon = findChild<QWidget *>(QStringLiteral("bankIcon")))
        icon->setFixedSize(int(s.h(28)), int(s.h(28)));
    // Fonts are set by property tag, which covers every caption and error label buildDialogField
    // made.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->property("caption").toBool())
            l->setFont(assetFont(kFontSagona, s.h(13)));
        else if (l->property("error").toBool())
            l->setFont(assetFont(kFontSagona, s.h(12)));
    }
    for (QWidget *f : findChildren<QWidget *>()) {
        if (f->property("field").toBool())
            f->setFixedHeight(int(s.h(46)));
    }
    cancel_->setFixedSize(int(s.h(104)), int(s.h(44)));
    submit_->setFixedSize(int(s.h(120)), int(s.h(44)));
    // Width is 340 scaled units, capped at 92 % of the lobby. If s.h(340) is 340, a 300-pixel-wide
    // lobby gives min(340, 276) = 276.
    const int w = qMin(int(s.h(340)), int(lobby_->width() * 0.92));
    // Invalidated first, so the height below reflects the fonts and fixed sizes just set.
    layout->invalidate();
    // A layout without height-for-width reports a non-positive total, so its size hint's height is
    // used instead.
    const int h = layout->totalHeightForWidth(w) > 0 ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    resize(w, h); // the layer centres it
}

void WithdrawalDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale s = Scale::of(this);
    // Inset by one pixel so the 1.2-pixel border stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(topToBottom(r, kPanelTop, kPanelBottom));
    p.setPen(QPen(QColor(255, 255, 255, 45), 1.2));
    p.drawRoundedRect(r, s.h(20), s.h(20));
}

} // namespace tarvo
