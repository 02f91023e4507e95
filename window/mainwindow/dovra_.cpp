// The main window's construction and the wiring of its handlers.
#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include "window/mainwindow/dovra_.h"
#include "window/widgets/LineListBox.h"

// This function sits outside any namespace, as Q_INIT_RESOURCE requires. It registers the
// compiled-in resources that the ":/" paths below read.
static void InitResources()
{
    Q_INIT_RESOURCE(quomira);
}

namespace {

// Design client area of the window.
constexpr int kDesignWidth = 642;
constexpr int kDesignHeight = 420;

// Every size of the application icon that the program installs into the
// icon theme, so that a scaled screen or a large switcher picks its own.
QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size gives one path, e.g. 48 reads ":/app/quomira-48.png".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/quomira-%1.png").arg(size));
    return icon;
}

}  // namespace

TForm1::TForm1(platform::Boxes& boxes, std::string exePath, QWidget* parent)
    : QMainWindow(parent), boxes(boxes), exePath_(std::move(exePath)),
      opener_(std::make_unique<platform::DesktopOpener>()), hooks_(boxes)
{
    // Resources must be registered first, since the image list and the window icon are read from
    // them.
    InitResources();
    ImageList1.AddNumbered(QStringLiteral(":/imagelist1/"));
    setWindowTitle(QStringLiteral("Quomira"));
    setWindowIcon(ApplicationIcon());
    CreateComponents();
    // Components come before handlers because ConnectHandlers connects the pointers that
    // CreateComponents sets, which are null until then.
    ConnectHandlers();
    resize(kDesignWidth, kDesignHeight);
    // The hook is set last, once the lists exist for CatalogueChanged to work on. The hook it
    // replaces is kept so the destructor can put it back.
    previousCatalogueHook_ =
        DbSetCatalogueHook([this](DbCatalogueChange change, const std::string& dir) { CatalogueChanged(change, dir); });
}

TForm1::~TForm1()
{
    // Putting back the earlier hook means the store stops calling into this window once it is
    // gone.
    DbSetCatalogueHook(std::move(previousCatalogueHook_));
}

void TForm1::ConnectHandlers()
{
    connect(ListBox2, &LineListBox::UserClicked, this, Guarded([this] { ListBox2Click(); }));
    // Only the section of sectionResized's arguments is used. This call runs guarded but, unlike
    // Guarded handlers, not as a DbCommand.
    connect(HeaderControl1, &QHeaderView::sectionResized, this,
            [this](int section) { platform::RunGuarded(boxes, [&] { HeaderControl1SectionResize(section); }); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });
    connect(ListBox2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu3->popup(ListBox2->viewport()->mapToGlobal(pos)); });
    connect(ListBox1, &LineListBox::DblClick, this, Guarded([this] { ListBox1DblClick(); }));
    // Guarded wraps a handler that takes no argument, so the key is captured and the returned
    // lambda is called at once.
    connect(ListBox1, &LineListBox::KeyDown, this, [this](int key) { Guarded([&] { ListBox1KeyDown(key); })(); });
    ConnectCommands();
    ConnectImport();
    ConnectTray();
}

void TForm1::OnTriggered(QAction* action, void (TForm1::*handler)())
{
    // The member pointer is captured by value, and each trigger runs the handler as one guarded
    // store command.
    connect(action, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(); }));
}

void TForm1::ConnectCommands()
{
    // Each link command has its menu item and toolbar button.
    const struct {
        QAction* item;
        QAction* button;
        void (TForm1::*handler)();
    } linkCommands[] = {
        {Dodajnowylink1, ToolButton1, &TForm1::Dodajnowylink1Click},
        {Zmielink1, ToolButton22, &TForm1::Zmielink1Click},
        {Zmieopis1, ToolButton23, &TForm1::Zmieopis1Click},
        {Usutenlink1, ToolButton25, &TForm1::Usutenlink1Click},
        {Kopiujlinkdoschowka1, ToolButton6, &TForm1::Kopiujlinkdoschowka1Click},
        {Kpiujzaznaczoneopisydoschowka1, ToolButton7, &TForm1::Kpiujzaznaczoneopisydoschowka1Click},
        {Otwrzlinkwdomylnympr1, ToolButton5, &TForm1::Otwrzlinkwdomylnympr1Click},
        {Sortujlinkiwkategorii1, ToolButton10, &TForm1::Sortujlinkiwkategorii1Click},
        {Szukajpowtrek1, ToolButton11, &TForm1::Szukajpowtrek1Click},
        {Przesuzaznaczonelinkiwgr1, ToolButton17, &TForm1::Przesuzaznaczonelinkiwgr1Click},
        {Przesuzaznaczonelinkiwd1, ToolButton18, &TForm1::Przesuzaznaczonelinkiwd1Click},
        {Przeniewybranelinkidoinnejkategorii1, ToolButton24, &TForm1::Przeniewybranelinkidoinnejkategorii1Click},
    };
    // The item and the button get separate connections to the same handler.
    for (const auto& command : linkCommands) {
        OnTriggered(command.item, command.handler);
        OnTriggered(command.button, command.handler);
    }

    // Category commands have menu items only, with no toolbar button.
    OnTriggered(Dodajnowkategori1, &TForm1::Dodajnowkategori1Click);
    OnTriggered(Zmienazw1, &TForm1::Zmienazw1Click);
    OnTriggered(Kolejno1, &TForm1::Kolejno1Click);
    OnTriggered(Usutkategori1, &TForm1::Usutkategori1Click);
    ConnectSearchCommands();
    ConnectExportCommands();

    // The options command is reachable from both its menu item and ToolButton13.
    OnTriggered(Opcjeprogramu1, &TForm1::Opcjeprogramu1Click);
    OnTriggered(ToolButton13, &TForm1::Opcjeprogramu1Click);
}
