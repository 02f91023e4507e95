/*
 * A catalogue search dialog: the user types text, picks links, descriptions or both, and Search
 * asks the store for matching tagged lines, which fill a multi-select, owner-drawn list of three
 * columns. From the hits the user can send the main window to a link's category and row, or open,
 * copy or delete the selected links. A delete goes to the store first, and only then are the rows
 * showing the deleted ids removed. Search keeps its flags in searchedFlags_ so that, when the main
 * window shows the catalogue again, the same query reruns. Enter in the edit searches, Enter in
 * the list opens links, and Escape is swallowed.
 */
#include "window/dialogs/CatalogueSearchDialog.h"

#include <charconv>
#include <string_view>
#include <unordered_set>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "platform/ButtonKeys.h"
#include "platform/Convert.h"
#include "platform/Cp1250.h"
#include "platform/LinkOpening.h"
#include "platform/QtText.h"
#include "store/Db_funcs.h"
#include "store/Funcs.h"
#include "window/mainwindow/dovra_.h"
#include "window/widgets/ColumnHeader.h"
#include "window/widgets/LineListBox.h"
#include "window/widgets/RowPainting.h"

namespace {

// The client size the dialog opens at; the minimum below keeps room for the result list.
constexpr int kClientWidth = 547;
constexpr int kClientHeight = 410;
constexpr int kMinimumWidth = 420;
constexpr int kMinimumHeight = 200;
// Shared by the edit and the search button, so both sit at the same fixed height.
constexpr int kEditBarHeight = 26;
constexpr int kOptionsBandHeight = 55;
constexpr int kHeaderHeight = 17;
constexpr int kRowHeight = 18;
// The result list's colour, the class library's $00F9FFFF.
const QColor kListColour(255, 255, 249);

// Field tags read with GetTagValue from each result line. The draw code reads "<k>" and "<d>" as
// literals.
const std::string kIdTag = "<i>";
const std::string kLinkTag = "<l>";
const std::string kDescrTag = "<d>";

using platform::IsEnter;

// The size is set in pixels: 12 for the edit, 11 for the list rows.
QFont ArialFont(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// The general reading: the text inside "<i>" through GetTagValue, then StrToInt.
int IdOf(const std::string& line)
{
    return StrToInt(GetTagValue(line, kIdTag));
}

// The same for the rows of a long list: the decimal digits of "<i>" read in
// place; anything else takes the general way.
int RowIdOf(const std::string& line)
{
    // Example: "<i>42</i><l>x" gives start 0, from_chars reads 42, and the rest begins "</i>", so
    // 42 is returned. "<i></i>", "<i>4x</i>" or a value too large for int all fall back to IdOf.
    const std::size_t start = line.find(kIdTag);
    if (start == std::string::npos)
        return IdOf(line);
    const char* first = line.data() + start + kIdTag.size();
    const char* last = line.data() + line.size();
    int id = 0;
    // For int, from_chars also accepts a leading '-', so a negative id is read in place too.
    const auto [end, error] = std::from_chars(first, last, id);
    const std::string_view rest(end, static_cast<std::size_t>(last - end));
    if (error != std::errc() || end == first || rest.substr(0, 4) != "</i>")
        return IdOf(line);
    return id;
}

// The field of each row joined by "\n", nothing after the last one.
std::string JoinField(const LineListBox& box, const std::vector<int>& rows, const std::string& tag)
{
    // Example: rows {0, 2} whose links are "x" and "z" give "x\nz". No rows give an empty string.
    std::string text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k > 0)
            text += '\n';
        text += GetTagValue(box.Item(rows[k]), tag);
    }
    return text;
}

}  // namespace

TForm9::TForm9(TForm1& form) : GuardedDialog(&form, form.boxes), form_(form)
{
    setWindowTitle(QStringLiteral("Szukaj w katalogu :"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The widgets must exist before the sizing and moving below, and before FormCreate resets
    // LinksDeleted.
    CreateComponents();
    // Smaller than this the result list has no room left.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kClientWidth, kClientHeight);
    // Centred on the screen, not on the main window.
    if (const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
    // The hits listed are of a catalogue file that another program replaced:
    // the same search again, in the file now shown.
    connect(&form_, &TForm1::CatalogueShownAgain, this, [this] {
        // QueryText is still what BitBtn3Click last set, so the rerun uses the same text as well
        // as the same flags.
        if (searchedFlags_ >= 0)
            Search(searchedFlags_);
    });
}

void TForm9::CreateComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setFont(ArialFont(12));
    QPalette palette = Edit1->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 128));  // navy
    Edit1->setPalette(palette);
    Edit1->setFixedHeight(kEditBarHeight);
    // Routes the edit's keys through eventFilter, so Enter there runs the search.
    Edit1->installEventFilter(this);
    BitBtn3 = new QPushButton(QStringLiteral("Szukaj"), this);
    BitBtn3->setFixedSize(100, kEditBarHeight);
    bar->addWidget(Edit1, 1);
    bar->addWidget(BitBtn3);
    layout->addLayout(bar);

    auto* band = new QWidget(this);
    band->setFixedHeight(kOptionsBandHeight);
    auto* options = new QVBoxLayout(band);
    options->setContentsMargins(4, 4, 4, 4);
    options->setSpacing(2);
    CheckBox1 = new QCheckBox(QStringLiteral("Przeszukiwanie linków"), band);
    CheckBox2 = new QCheckBox(QStringLiteral("Przeszukiwanie opisów"), band);
    CheckBox3 = new QCheckBox(QStringLiteral("Uwzględniaj wielkość liter"), band);
    // Hidden, so the user never checks it. A QCheckBox starts unchecked, so each search lowercases
    // the query and sets SearchFlagNoCase.
    CheckBox3->setVisible(false);
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addStretch();
    layout->addWidget(band);

    CreateResultPanel();
    layout->addWidget(Panel1, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("Anuluj"), this);
    BitBtn2->setFixedWidth(75);
    BitBtn1 = new QPushButton(QStringLiteral("Przejdź do kategorii"), this);
    BitBtn1->setFixedWidth(162);
    // Enabled by Search only when it lists at least one row.
    BitBtn1->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    // Enter is the edit's and the list's; no button takes it.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        platform::NeverDefault(button);

    CreateMenu();
    ConnectHandlers();
    Edit1->setFocus();
}

void TForm9::CreateResultPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    // Three columns, so the header has three sections.
    headerModel_ = new QStandardItemModel(0, 3, this);
    HeaderControl1 = NewColumnHeader(
        Panel1, headerModel_, {QStringLiteral("Kategoria"), QStringLiteral("Znalezione linki"), QStringLiteral("Opis")},
        kHeaderHeight);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setSectionResizeMode(0, QHeaderView::Interactive);
    // Only the middle column follows the dialog's width. The other two change only when dragged.
    HeaderControl1->setSectionResizeMode(1, QHeaderView::Stretch);  // fills the header
    HeaderControl1->setSectionResizeMode(2, QHeaderView::Interactive);
    // The three widths 150 + 247 + 150 add up to kClientWidth, 547.
    HeaderControl1->resizeSection(0, 150);
    HeaderControl1->resizeSection(1, 247);
    HeaderControl1->resizeSection(2, 150);
    panelLayout->addWidget(HeaderControl1);

    ListBox1 = new LineListBox(Panel1);
    ListBox1->SetColor(kListColour);
    ListBox1->setFont(ArialFont(11));
    ListBox1->SetItemHeight(kRowHeight);
    ListBox1->SetMultiSelect(true);
    // Every row is painted by ListBox1DrawItem, which reads the header's sections.
    ListBox1->SetDrawItem([this](QPainter& p, const QRect& r, int i, bool s) { ListBox1DrawItem(p, r, i, s); });
    panelLayout->addWidget(ListBox1, 1);
}

void TForm9::CreateMenu()
{
    PopupMenu1 = new QMenu(this);
    // The image index is into the main window's ImageList1, so the menu shares its icons.
    const auto item = [this](const QString& caption, int image) {
        QAction* action = PopupMenu1->addAction(form_.ImageList1.Icon(image), caption);
        return action;
    };
    Otwrzlinkiwdomylnymprogramie1 = item(QStringLiteral("Otwórz link(i) w domyślnym programie"), 8);
    PopupMenu1->addSeparator();  // N2
    Kopiujzaznaczonelinkidoschowka1 = item(QStringLiteral("Kopiuj zaznaczone linki do schowka"), 5);
    Kpiujzaznaczoneopisydoschowka1 = item(QStringLiteral("Kpiuj zaznaczone opisy do schowka"), 26);
    PopupMenu1->addSeparator();  // N1
    Usuwybranelinkizkatalogu1 = item(QStringLiteral("Usuń wybrane linki z katalogu"), 2);
}

void TForm9::ConnectHandlers()
{
    ConnectClick(BitBtn1, &TForm9::BitBtn1Click);
    ConnectClick(BitBtn2, &TForm9::BitBtn2Click);
    ConnectClick(BitBtn3, &TForm9::BitBtn3Click);
    // Each menu handler runs inside Guarded, as do the list's keys and the header's resizes below.
    const auto onTriggered = [this](QAction* action, void (TForm9::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    onTriggered(Otwrzlinkiwdomylnymprogramie1, &TForm9::Otwrzlinkiwdomylnymprogramie1Click);
    onTriggered(Kopiujzaznaczonelinkidoschowka1, &TForm9::Kopiujzaznaczonelinkidoschowka1Click);
    onTriggered(Kpiujzaznaczoneopisydoschowka1, &TForm9::Kpiujzaznaczoneopisydoschowka1Click);
    onTriggered(Usuwybranelinkizkatalogu1, &TForm9::Usuwybranelinkizkatalogu1Click);

    connect(ListBox1, &LineListBox::KeyDown, this, [this](int key) { Guarded([this, key] { ListBox1KeyDown(key); }); });
    // The list's point is mapped from its viewport, and the panel's point from the panel itself.
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Panel1->mapToGlobal(pos)); });
    connect(HeaderControl1, &QHeaderView::sectionResized, this,
            [this] { Guarded([this] { HeaderControl1SectionResize(); }); });
}

void TForm9::FormCreate()
{
    LinksDeleted = false;
}

void TForm9::BitBtn3Click()
{
    // With neither field chosen there is nothing to search, so the list is left untouched.
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        form_.boxes.MessageBox(this, QStringLiteral("Należy zaznaczyć jedną z opcji szukania"),
                               QStringLiteral("Informacja"), platform::MbOk | platform::MbIconExclamation);
        return;
    }
    ListBox1->Clear();
    const std::string typed = platform::FromQString(Edit1->text());
    // Example: with "Abc" typed and links checked, QueryText becomes "abc" and flags are NoCase
    // and Links.
    QueryText = typed;
    int flags = 0;
    if (!CheckBox3->isChecked()) {
        QueryText = platform::LowerCase(QueryText);
        flags |= SearchFlagNoCase;
    }
    if (CheckBox1->isChecked())
        flags |= SearchFlagLinks;
    if (CheckBox2->isChecked())
        flags |= SearchFlagDescriptions;
    Search(flags);

    // The main window keeps the text as typed, not lowercased, together with the three options.
    form_.SearchText = typed;
    form_.SearchInLinks = CheckBox1->isChecked();
    form_.SearchInDescriptions = CheckBox2->isChecked();
    form_.SearchCaseSensitive = CheckBox3->isChecked();
}

void TForm9::Search(int flags)
{
    Lines found;
    DbSearchLinks(ArchiveFolder, QueryText, found, flags, -1);
    // The new hits replace every row. An empty result leaves the list empty.
    ListBox1->SetLines(std::move(found));
    searchedFlags_ = flags;
    // Going to a category needs a row, so the button follows the row count.
    BitBtn1->setEnabled(ListBox1->Count() > 0);
}

void TForm9::ListBox1DrawItem(QPainter& painter, const QRect& rect, int index, bool selected)
{
    const std::string line = ListBox1->Item(index);
    const QColor base = ListBox1->Color();
    const auto field = [&line](const char* tag) { return platform::ToQString(GetTagValue(line, tag)); };
    // Each column's fill covers whatever of the column before ran past its start.
    const auto fillFrom = [&](int x) {
        // Fills from x to the row's right edge, hiding any text of the earlier column that ran
        // past x.
        rows::FillRow(painter, QRect(QPoint(x, rect.top()), rect.bottomRight()), base, index, selected);
    };

    rows::FillRow(painter, rect, base, index, selected);
    int x = rect.left() + 2;
    rows::TextOut(painter, x, rect.top() + 1, field("<k>"));

    // Each column starts at the previous section's width minus 4. Example with sections 150 and
    // 247: category at 2, link icon at 148 with its text at 168, description column at 391 with
    // its text at 397.
    x += HeaderControl1->sectionSize(0) - 4;
    fillFrom(x);
    const std::string link = GetTagValue(line, kLinkTag);
    rows::TextOut(painter, x + 20, rect.top() + 1, platform::ToQString(link));
    // The image goes after the text, over the 20 pixels the text skipped. LinkImage picks the
    // image from the link's text.
    form_.ImageList1.Draw(painter, x, rect.top() + 1, rows::LinkImage(link));

    x += HeaderControl1->sectionSize(1) - 4;
    fillFrom(x);
    rows::TextOut(painter, x + 6, rect.top() + 1, field("<d>"));
}

void TForm9::FormResize()
{
    // The rows' column starts depend on the header's section widths, so the list is repainted.
    ListBox1->viewport()->update();
}

void TForm9::HeaderControl1SectionResize()
{
    ListBox1->viewport()->update();
}

void TForm9::Edit1KeyPress(int key)
{
    // Any key other than Enter is ignored here.
    if (IsEnter(key))
        BitBtn3Click();
}

void TForm9::ListBox1KeyDown(int key)
{
    // Goes through the menu action, so Enter does nothing while opening is disabled.
    if (IsEnter(key) && Otwrzlinkiwdomylnymprogramie1->isEnabled())
        Otwrzlinkiwdomylnymprogramie1->trigger();
}

void TForm9::BitBtn1Click()
{
    const std::vector<int> rows = ListBox1->SelectedRows();
    if (rows.empty()) {
        form_.boxes.MessageBox(this, QStringLiteral("Brak zaznaczonych linków"), QStringLiteral("Informacja"),
                               platform::MbOk | platform::MbIconExclamation);
        return;
    }
    // Only the first selected row decides where the main window goes.
    const std::string line = ListBox1->Item(rows.front());
    const int linkId = IdOf(line);
    // A link without a stored category carries no "<j>": its own "<c>" says
    // where it is listed (0 for the uncategorised links).
    const std::string category = GetTagValue(line, "<j>");
    const int catId = StrToInt(category.empty() ? GetTagValue(line, "<c>") : category);
    // The category is selected and its links listed only if it loads. The link is looked for
    // either way, then the dialog closes as accepted.
    if (form_.LoadCategories(catId) == DbOk) {
        form_.SelectCategoryOrAll(catId);
        form_.ListBox2Click();
    }
    form_.SelectLinkById(linkId);
    accept();
}

void TForm9::BitBtn2Click()
{
    reject();
}

void TForm9::Otwrzlinkiwdomylnymprogramie1Click()
{
    // The link field of each selected row, in the order SelectedRows gives.
    std::vector<std::string> links;
    for (int row : ListBox1->SelectedRows())
        links.push_back(GetTagValue(ListBox1->Item(row), kLinkTag));
    OpenLinksOrSay(form_.LinkOpener(), form_.boxes, this, links, BusyOr([&form = form_] { return form.Busy; }));
}

void TForm9::Kopiujzaznaczonelinkidoschowka1Click()
{
    const std::vector<int> rows = ListBox1->SelectedRows();
    if (rows.empty())
        return;
    // With no rows selected the clipboard is not touched.
    form_.CopyLinksToClipboard(JoinField(*ListBox1, rows, kLinkTag));
}

void TForm9::Kpiujzaznaczoneopisydoschowka1Click()
{
    const std::vector<int> rows = ListBox1->SelectedRows();
    if (rows.empty())
        return;
    form_.CopyDescriptionsToClipboard(JoinField(*ListBox1, rows, kDescrTag));
}

void TForm9::Usuwybranelinkizkatalogu1Click()
{
    const std::vector<int> rows = ListBox1->SelectedRows();
    if (rows.empty())
        return;
    // The question lists every selected link, one per line, before anything is deleted.
    QString question = QStringLiteral("Czy napewno usunąć link(i) :");
    for (int row : rows)
        question += QLatin1Char('\n') + platform::ToQString(GetTagValue(ListBox1->Item(row), kLinkTag));
    const int answer = form_.boxes.MessageBox(this, question, QStringLiteral("Zapytanie"),
                                              platform::MbYesNo | platform::MbIconExclamation);
    if (answer != platform::IdYes)
        return;
    Lines lines;
    lines.reserve(rows.size());
    // The lines are collected from the last selected row to the first and are passed whole to the
    // store.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        lines.push_back(ListBox1->Item(*row));
    // The hits leave the list only once the store has deleted them. A failed
    // delete changes nothing in the catalogue (the store has said why), so
    // the hits stay as they are stored.
    if (DbDeleteLinks(ArchiveFolder, lines) == DbOk) {
        // Records that this dialog deleted links. FormCreate set it to false.
        LinksDeleted = true;
        RemoveRowsOfLinks(lines);
    }
    // After the question box, the dialog is brought back to the front if it is no longer the
    // active window.
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
}

void TForm9::RemoveRowsOfLinks(const std::vector<std::string>& lines)
{
    // A link found in both its fields stands in two rows: both go, so no row
    // shows a link that is gone.
    std::unordered_set<int> ids;
    for (const std::string& line : lines)
        ids.insert(IdOf(line));
    std::vector<int> rows;
    // Example: rows with ids 5, 7 and 5 and a deleted line with id 5 select rows 0 and 2, and both
    // are deleted. The user's selection is replaced first.
    const std::vector<std::string>& shown = ListBox1->Lines();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (ids.count(RowIdOf(shown[row])) > 0)
            rows.push_back(static_cast<int>(row));
    ListBox1->SetSelectedRows(rows);
    ListBox1->DeleteSelected();
}

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    // When TakeKey handles Enter, the event stops here and the edit never sees it.
    if (watched == Edit1 && TakeKey(event, Keys::Enter, [this](int key) { Edit1KeyPress(key); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TForm9::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close this dialog, and Enter clicks no button.
    if (!TakeKey(event, Keys::EnterEscape, nullptr))
        QDialog::keyPressEvent(event);
}

void TForm9::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Runs after the base handler, so the repaint uses the new size.
    Guarded([this] { FormResize(); });
}
