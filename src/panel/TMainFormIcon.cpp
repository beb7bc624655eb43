// The program's picture: the same SVG the desktop's menu shows, drawn at the sizes a window
// manager asks for (no icon-engine plugin needed).
#include "TMainForm.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon TMainForm::ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon result;
        QSvgRenderer svg(QStringLiteral(":/icons/com.halvern.KrnDxp.svg"));
        if (!svg.isValid())
            return result;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            svg.render(&painter);
            painter.end();
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}
