#include "toolkit/widgets/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pestrel {

ModalDialog::ModalDialog(const QString& title, QWidget* parent)
    : QDialog(parent),
      title_(new QLabel(title)),
      message_(new QLabel),
      body_(new QVBoxLayout),
      buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("modalDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    title_->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setWordWrap(true);

    message_->setObjectName(QStringLiteral("dialogMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addLayout(body_);
    buttons_->addStretch(1);
    buttons_->setSpacing(8);
    layout->addLayout(buttons_);
    setMinimumWidth(320);
}

QString ModalDialog::title() const {
    return title_->text();
}

void ModalDialog::setMessage(const QString& message) {
    message_->setText(message);
    message_->setAccessibleName(message);
    message_->setVisible(!message.isEmpty());
}

void ModalDialog::setContent(QWidget* content) {
    body_->addWidget(content);
}

namespace {
void styleButton(QPushButton* button, ModalDialog::ButtonRole role) {
    button->setAutoDefault(false);
    button->setProperty("role", role == ModalDialog::ButtonRole::primary       ? QStringLiteral("primary")
                                : role == ModalDialog::ButtonRole::destructive ? QStringLiteral("destructive")
                                                                               : QStringLiteral("normal"));
    if (role == ModalDialog::ButtonRole::primary) button->setDefault(true);
}
}  // namespace

QPushButton* ModalDialog::addButton(const QString& text, const QVariant& value, ButtonRole role) {
    return addActionButton(
        text, [this, value] { finishWith(value); }, role);
}

QPushButton* ModalDialog::addActionButton(const QString& text, std::function<void()> action, ButtonRole role) {
    auto* button = new QPushButton(text, this);
    button->setAccessibleName(text);
    button->setObjectName(QStringLiteral("dialogButton_") + text);
    styleButton(button, role);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    buttons_->addWidget(button);
    return button;
}

void ModalDialog::finishWith(const QVariant& value) {
    result_ = value;
    accept();
}

void ModalDialog::present(std::function<void(std::optional<QVariant>)> done) {
    connect(this, &QDialog::finished, this, [this, done = std::move(done)](int) {
        if (done) done(result_);
    });
    open();
}

}  // namespace pestrel
