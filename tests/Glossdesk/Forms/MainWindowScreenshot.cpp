// Takes the picture of the main window with a project open, as the README
// shows it: scripts/screenshot.sh runs it on a private X server. Arguments:
// the project file and the PNG file to write. The window keeps its settings
// wherever XDG_CONFIG_HOME says (the script gives it a fresh folder).
#include <QApplication>
#include <QPixmap>
#include <QThread>
#include <QWidget>

#include <cstdio>

#include "Glossdesk/Forms/GlobalsGUI.h"
#include "Glossdesk/Forms/MainGUI.h"
#include "Glossdesk/Include/Cpp/Main.h"
#include "Glossdesk/Include/Cpp/ProgramIdentity.h"
#include "Platform/ClassLib/WidgetAdapter_p.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MainWindowScreenshot <project> <png>\n");
    return 2;
  }
  Glossdesk::SetCommandLine(1, argv);
  Glossdesk::InstallFailureHooks();
  int QtArgc = 1;
  ClassLib::TApplication Application(QtArgc, argv);
  Application.SetShowMainForm(false);
  Application.CreateForm(Glossdesk::GlobalsModule);
  Application.CreateForm(Glossdesk::MainForm);
  Glossdesk::MainForm->Initialize();
  if (!Glossdesk::MainForm->OpenProject(std::string(argv[1])))
    return 1;
  // The whole tree open, with the first form's first component on its page.
  Glossdesk::TMainForm* Window = Glossdesk::MainForm;
  Window->ProjectView->FullExpand();
  ClassLib::TTreeNode* Form =
      Window->ProjectView->GetItems()->GetFirstNode()->GetItem(0)->GetItem(0);
  if (Form->GetLastChild()->HasChildren())
    Window->ProjectView->SetSelected(Form->GetLastChild()->GetItem(0));
  Window->ProjectView->SetTopItem(Window->ProjectView->GetItems()->GetFirstNode());
  // Let the window settle on the screen before it is taken.
  for (int Round = 0; Round < 50; ++Round) {
    Application.ProcessMessages();
    QThread::msleep(20);
  }
  const QPixmap Picture = ClassLib::WidgetOf(Glossdesk::MainForm)->grab();
  const bool Saved = Picture.save(QString::fromLocal8Bit(argv[2]), "PNG");
  Glossdesk::MainForm->Free();
  Glossdesk::MainForm = nullptr;
  return Saved ? 0 : 1;
}
