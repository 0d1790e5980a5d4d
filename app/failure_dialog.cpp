#include "app/failure_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

std::string FailureReportText(std::string_view message)
{
    std::string text(message);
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
    report.setEscapeButton(goOn);
    report.exec();
    return report.clickedButton() == end;
}
