// Prints one entry of a ZIP archive to standard output (exit 1 when it is missing). The XLSX
// test reads its workbooks through this separate process because QuaZip and libxlsxwriter both
// export minizip's functions (zipOpen…) with different meanings: in one process the workbook
// writer would call QuaZip's.
#include <QCoreApplication>
#include <QFile>

#include <quazip.h>
#include <quazipfile.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    QuaZip zip(arguments.at(1));
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(arguments.at(2)))
        return 1;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(file.readAll());
    return 0;
}
