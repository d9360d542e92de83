#pragma once
// A program folder for start-up tests: a test database holding a company, a dealership and
// the users below, the executable's folder with orvane.ini and conexao.dat pointing at it, the
// update folder, and the current folder moved there while it lives (the automatic sign-in log
// is written in the current folder).
//
// Users (password in stored form): 1 DEMO "SEGREDO" (active, default dealership 1.1),
// 2 INATIVO "SEGREDO" (inactive), 3 SEMREVENDA "SEGREDO" (no default dealership).

#include "tests/support/BancoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/RespostaModal.h"
#include "updater/Menu.h"

class QMdiSubWindow;

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>


class TProgramaTeste
{
public:
  TProgramaTeste();
  ~TProgramaTeste();
  TProgramaTeste(const TProgramaTeste&) = delete;
  TProgramaTeste& operator=(const TProgramaTeste&) = delete;

  TBancoTeste& Banco() { return banco; }
  QString Pasta() const { return banco.Pasta(); }
  QString Executavel() const;
  QString PastaAtualizacao() const;
  // conexao.dat of the configuration folder; orvane.ini beside the executable names that folder.
  void EscreveConexao(const QString& sDataBase);
  void ApagaIni();
  void ApagaConexao();
  TInicioPrograma Inicio(const QStringList& lParametros) const;
  // Lines of the automatic sign-in log (logorvane.txt in the current folder).
  QStringList LinhasLogLogin() const;

private:
  TBancoTeste banco;
  QString sPvPastaAnterior;
};

// A program folder and its main window, signed in by the switches, with scripted dialogs.
struct TProgramaComando
{
  // Signs in by the switches (and runs the command of lExtras); the window lives until the
  // object goes.
  bool Inicia(const QStringList& lExtras = {});
  // The next modal window that opens: its caption into sModal, then it is closed (cancelled).
  // Looked for as RespondeModal looks: the event loop may run before the command does.
  void FechaProximoModal();
  // The same, answered by fResposta.
  void RespondeProximoModal(std::function<void(QWidget*)> fResposta);
  // Rows of the menu access log of user 1 in dealership 1.1 for the menu.
  int AcessosMenu(int iMenu);
  // The inner windows, once the closed ones are gone.
  QList<QMdiSubWindow*> Janelas();
  QString UltimaMensagem() const;

  // The answers of its modal windows, which end with it.
  QObject Respostas;
  TProgramaTeste Programa;
  TDialogoRoteirizado Dialogos;
  std::unique_ptr<TfrmMenu> Janela;
  QString sModal;
};

// The users and the dealership of the program folder, written to a test database.
void InsereDadosLogin(TBancoTeste& banco);
