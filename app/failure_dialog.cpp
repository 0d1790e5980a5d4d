/*
 * Shows the two modal error dialogs: each runs a QMessageBox on the stack with its own buttons and
 * returns which one was clicked, leaving the action to the caller.
 */
#include "app/failure_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

std::string FailureReportText(std::string_view message)
{
    std::string text(message);
    // Only a trailing '.' is checked, so a message ending in '!' or '?' still gains one, and an
    // empty message becomes ".".
    if (!text.ends_with('.'))
        text += '.';
    return text;
}

bool ShowFailureReport(QWidget* parent, std::string_view message)
{
    const std::string text = FailureReportText(message);
    QMessageBox report(QMessageBox::Critical, QCoreApplication::applicationName(),
                       QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                       QMessageBox::NoButton, parent);
    QPushButton* goOn = report.addButton(QMessageBox::tr("Continue"), QMessageBox::AcceptRole);
    QPushButton* end = report.addButton(QMessageBox::tr("End Program"), QMessageBox::DestructiveRole);
    report.setDefaultButton(goOn);
    // Enter and Escape both mean Continue, so dismissing the box without a choice never ends the
    // program.
    report.setEscapeButton(goOn);
    report.exec();
    return report.clickedButton() == end;
}

bool ShowFaultReport(QWidget* parent, std::string_view report, std::size_t line)
{
    QMessageBox dialog(QMessageBox::Warning, QCoreApplication::applicationName(),
                       QString::fromLocal8Bit(report.data(), static_cast<qsizetype>(report.size())),
                       QMessageBox::NoButton, parent);
    QPushButton* goToLine = dialog.addButton(QMessageBox::tr("Go to Line %1").arg(line), QMessageBox::AcceptRole);
    QPushButton* close = dialog.addButton(QMessageBox::Close);
    dialog.setDefaultButton(goToLine);
    // Escape picks Close, so only an explicit choice of the line button returns true.
    dialog.setEscapeButton(close);
    dialog.exec();
    return dialog.clickedButton() == goToLine;
}
