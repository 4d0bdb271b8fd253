/*
 * Shows the printer list file as a tree, lets the user edit it, and on OK writes it back and emits
 * the selected printer. loadFile turns records into rows through addComp; finds from the add
 * dialogs arrive at addMyPrinterComp and pass checkDup first. itemDataChanged reacts to edits and
 * clears the other ticks when a row becomes the default. The tree is the working copy: deletions
 * and renames reach the disk when clickedOK calls saveFile, which also looks at the fileRefused
 * flag left by loadFile.
 */
#include "printers/MyPrinters.h"

#include "dialogs/DialogFrame.h"
#include "dialogs/MessagePresenter.h"
#include "dialogs/TextFitting.h"
#include "printers/AddIPAddress.h"
#include "printers/AddMyPrinter.h"
#include "printers/PrinterListFile.h"
#include "ui_MyPrinters.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <cstdio>

namespace {

// The selected row's white text would also whiten the default box's tick, on a
// white box: the box is drawn as on an unselected row, over the row's colour.
class DefaultBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator) || !(cell.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* view = cell.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        QStyleOptionViewItem box(cell);
        // The box's place must be asked for while the cell still has HasCheckIndicator, which is
        // removed below; without that feature the style lays out no box.
        box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, view);
        box.state &= ~QStyle::State_Selected;
        box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        // Row first, box second: the other way round the selection colour would cover the box.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);
    }
};

} // namespace

MyPrinters::MyPrinters(QWidget* parent, std::shared_ptr<ModelMatchList> list)
    : QDialog(parent), ui(std::make_unique<Ui_MyPrinters>()), modelMatchList(std::move(list))
{
    ui->setupUi(this);
    connect(ui->myPrinters, &QTreeWidget::itemDoubleClicked, this, &MyPrinters::doubleClickAction);
    connect(ui->myPrinters, &QTreeWidget::itemClicked, this, &MyPrinters::clickAction);
    // Ticks and renames both arrive as dataChanged, so itemDataChanged handles the two together.
    connect(ui->myPrinters->model(), &QAbstractItemModel::dataChanged, this, &MyPrinters::itemDataChanged);
    connect(ui->openAddMyPrinter, &labelControl::labelClicked, this, &MyPrinters::showAddNetPrinter);
    connect(ui->openAddUSBPrinter, &labelControl::labelClicked, this, &MyPrinters::showAddUSBPrinter);
    connect(ui->buttonOK, &QPushButton::clicked, this, &MyPrinters::clickedOkPre);

    const int widths[] = {70, 140, 100, 110, 60, 40};
    for (int column = 0; column < 6; ++column)
        ui->myPrinters->setColumnWidth(column, widths[column]);
    ui->myPrinters->setIconSize(QSize(10, 10));
    textfitting::fitHeaderSections(ui->myPrinters->header());
    // The view does not take ownership of a delegate; the parent given here frees it.
    ui->myPrinters->setItemDelegateForColumn(defaultColumn, new DefaultBoxDelegate(ui->myPrinters));
    ui->myPrinters->setAttribute(Qt::WA_MacShowFocusRect, false);
    DialogFrame::install(this, DialogFrameOptions::dialogFrame());
    setWindowIcon(QIcon());
}

MyPrinters::~MyPrinters() = default;

void MyPrinters::showMyPrinters()
{
    ui->myPrinters->clear();
    loadFile();
    // addComp makes each row it adds current, so the row chosen by loadFile is set after loading.
    // On an empty list topLevelItem gives null and nothing is selected.
    if (QTreeWidgetItem* row = ui->myPrinters->topLevelItem(selectedRow))
        ui->myPrinters->setCurrentItem(row, typeColumn);
    show();
}

void MyPrinters::loadFile()
{
    selectedRow = 0;
    const QVector<PrinterListRecord> records = printerlist::readRecords(printerlist::filePath(), &fileRefused);
    bool matched = false;
    for (int i = 0; i < records.size(); ++i) {
        const PrinterListRecord& r = records[i];
        if (!matched) {
            // The first match wins, by address when a current printer is known, else by isDefault.
            // With no current address and isDefault giving false, true, true, selectedRow becomes
            // 1 and the third record is not tested. Without a match it stays 0.
            matched = currentPrinterAddress.isEmpty() ? r.isDefault() : r.address == currentPrinterAddress;
            if (matched)
                selectedRow = i;
        }
        addComp(r.connectionType, r.name, r.address, r.model, r.defaultFlag);
    }
}

void MyPrinters::addComp(QString connectionType, QString printerName, QString ip, QString model,
                         QString defaultYN)
{
    auto* item = new QTreeWidgetItem;
    // getComp later writes each text as one line of the file, so a line break inside a text would
    // shift the fields after it.
    item->setText(typeColumn, printerlist::singleLine(connectionType));
    item->setText(nameColumn, printerlist::singleLine(printerName));
    item->setText(modelColumn, printerlist::singleLine(model));
    item->setTextAlignment(modelColumn, Qt::AlignCenter);
    item->setText(addressColumn, printerlist::singleLine(ip));
    // ItemIsEditable is left out: a name becomes editable through a double click in
    // doubleClickAction.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    // Set before the row joins the list, so no change notice follows.
    item->setCheckState(defaultColumn, defaultYN == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked);
    item->setIcon(deleteColumn, QIcon(QStringLiteral(":/morvaP/Resources/cancel.png")));
    ui->myPrinters->addTopLevelItem(item);
    ui->myPrinters->setCurrentItem(item, typeColumn);
    ui->myPrinters->repaint();
}

bool MyPrinters::checkDup(const QString& address)
{
    // hasDefault is complete only when the result is false; a match returns early, before the
    // remaining rows are looked at. The match also becomes the current row, so the user sees which
    // printer is already listed.
    hasDefault = false;
    for (int row = 0; row < ui->myPrinters->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = ui->myPrinters->topLevelItem(row);
        if (item->text(addressColumn) == address) {
            ui->myPrinters->setCurrentItem(item, typeColumn);
            return true;
        }
        if (item->checkState(defaultColumn) == Qt::Checked)
            hasDefault = true;
    }
    return false;
}

void MyPrinters::addCompWithCheck(QString connectionType, QString printerName, QString ip, QString model,
                                  QString defaultYN)
{
    if (checkDup(ip)) {
        showMessage(this, "MyPrinters", QT_TR_NOOP("MyPrintersMsgA"));
        return;
    }
    // Without a ticked row the new printer becomes the default: into an empty list an "N" turns
    // into "Y". With a ticked row the "N" stays. This has to be settled here, because addComp
    // ticks the row before it joins the tree and itemDataChanged does not run for it.
    if (!hasDefault)
        defaultYN = QStringLiteral("Y");
    addComp(connectionType, printerName, ip, model, defaultYN);
}

void MyPrinters::addMyPrinterComp(QString connectionType, QString printerName, QString IP, QString model)
{
    addCompWithCheck(connectionType, printerName, IP, model, QStringLiteral("N"));
}

QStringList MyPrinters::getComp() const
{
    QStringList lines;
    for (int row = 0; row < ui->myPrinters->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = ui->myPrinters->topLevelItem(row);
        // Each row gives the texts from typeColumn through addressColumn, then Y or N. Changing
        // the column constants would therefore change the layout of the file.
        for (int column = typeColumn; column <= addressColumn; ++column)
            lines << item->text(column);
        lines << (item->checkState(defaultColumn) == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    return lines;
}

bool MyPrinters::saveFile()
{
    const QStringList lines = getComp();
    // With fileRefused set and no rows, the file is left untouched and the call still reports
    // success; as soon as there is one row, the list is written.
    if (fileRefused && lines.isEmpty())
        return true;
    return printerlist::writeLines(printerlist::filePath(), lines);
}

void MyPrinters::clickedOkPre()
{
    // A name being edited in place is stored before the list is read.
    // Taken from the editor itself: the focus may sit in another program.
    const QModelIndex current = ui->myPrinters->currentIndex();
    for (int column = typeColumn; current.isValid() && column <= deleteColumn; ++column) {
        QWidget* editor = ui->myPrinters->indexWidget(current.sibling(current.row(), column));
        if (!editor)
            continue;
        // Commit comes before close, since closing with NoHint does not store the text. Both are
        // protected slots of the view, hence the calls by name; in the same thread they run at
        // once, so the name is in its row before clickedOK reads it.
        QMetaObject::invokeMethod(ui->myPrinters, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(ui->myPrinters, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    ui->buttonOK->setFocus();
    clickedOK();
}

void MyPrinters::clickedOK()
{
    // The list on disk stays as it was; the user must hear that the change is lost.
    if (!saveFile())
        showMessage(this, "morvaP", QT_TRANSLATE_NOOP("morvaP", "MainMsg_WriteFailed"), MsgError, BtnOk,
                    {printerlist::filePath()});
    // Reached after a failed write too: the selection is reported and the dialog closes either
    // way.
    selectPrinter();
    close();
}

void MyPrinters::selectPrinter()
{
    QTreeWidgetItem* item = ui->myPrinters->currentItem();
    // In Qt a row can be current without being selected, so both are tested. The signal takes the
    // address before the name, unlike addComp.
    if (item && !ui->myPrinters->selectedItems().isEmpty()) {
        emit sigSelectPrinter(item->text(typeColumn), item->text(addressColumn), item->text(nameColumn),
                              item->text(modelColumn));
        return;
    }
    showMessage(this, "MyPrinters", QT_TR_NOOP("MyPrintersMsgB"));
    // Four empty strings tell the receiver that no printer was chosen.
    emit sigSelectPrinter(QString(), QString(), QString(), QString());
}

void MyPrinters::doubleClickAction(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    if (column == nameColumn) {
        // Qt emits the double-click signal before it tries to open an editor, so the flag set here
        // can already count for this same double click.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable
                       | Qt::ItemIsEnabled);
        return;
    }
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    clickedOK();
}

void MyPrinters::clickAction(QTreeWidgetItem* item, int column)
{
    std::printf("clickAction %d\n", column);
    if (!item)
        return;
    if (column == deleteColumn) {
        // Deleting the item also takes its row out of the tree; the file keeps the printer until
        // the list is saved.
        delete item;
        return;
    }
    // A single click takes the edit flag back, so a rename needs a new double click on the name.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void MyPrinters::itemDataChanged(const QModelIndex& topLeft, const QModelIndex&)
{
    QTreeWidgetItem* changed = ui->myPrinters->topLevelItem(topLeft.row());
    if (!changed)
        return;
    // A renamed printer keeps to one line of the file.
    const QString name = changed->text(nameColumn);
    const QString clean = printerlist::singleLine(name);
    // setText raises dataChanged again and re-enters this method, so the text is written only when
    // it differs.
    if (clean != name)
        changed->setText(nameColumn, clean);
    // Ends the nested calls as well: the loop below unticks other rows, and each such change comes
    // back here unticked. Unticking the default by hand is accepted and leaves the list without
    // one.
    if (changed->checkState(defaultColumn) != Qt::Checked)
        return;
    for (int row = 0; row < ui->myPrinters->topLevelItemCount(); ++row) {
        QTreeWidgetItem* other = ui->myPrinters->topLevelItem(row);
        if (other != changed && other->checkState(defaultColumn) == Qt::Checked) {
            // If row 0 is the default and row 2 gets ticked, row 0 is unticked here and becomes
            // current for a moment; the last line then makes row 2 current.
            other->setCheckState(defaultColumn, Qt::Unchecked);
            ui->myPrinters->setCurrentItem(other, typeColumn);
        }
    }
    ui->myPrinters->setCurrentItem(changed, typeColumn);
}

void MyPrinters::showAddPrinterDialog(const QString& connectionType)
{
    // The dialog frees itself when closed, so the returned pointer is not kept. Its request to add
    // by address leads to showFindIPPrinter.
    AddMyPrinter::open(this, modelMatchList, connectionType, &MyPrinters::addMyPrinterComp,
                       &MyPrinters::showFindIPPrinter);
}

void MyPrinters::showAddNetPrinter()
{
    showAddPrinterDialog(QStringLiteral("Network"));
}

void MyPrinters::showAddUSBPrinter()
{
    showAddPrinterDialog(QStringLiteral("USB"));
}

void MyPrinters::showFindIPPrinter()
{
    // As a child of this window the dialog is freed with it at the latest; its result takes the
    // same duplicate check as a searched printer.
    auto* dialog = new AddIPAddress(this, modelMatchList);
    dialog->initForm();
    connect(dialog, &AddIPAddress::sigAddMyPrinter, this, &MyPrinters::addMyPrinterComp);
}

void MyPrinters::reUI()
{
    ui->retranslateUi(this);
}
