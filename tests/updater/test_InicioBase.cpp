/*
 * Builds the world a start-up test runs in, then drives the main window inside it. The fixture's
 * constructor seeds the database first, then writes the files that lead the program to it, and
 * last makes that folder the process's current one. Inicia turns the same paths into start
 * parameters and opens the window. Modal answers must be queued before the action that opens the
 * modal, because the caption and reply are handled while it is open.
 */
#include "tests/updater/test_InicioBase.h"

#include "platform/Utilitarios.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QSqlQuery>
#include <QTextStream>

namespace {

void Escreve(const QString& sArquivo, const QString& sTexto)
{
  QFile arq(sArquivo);
  if (arq.open(QIODevice::WriteOnly | QIODevice::Truncate))
    arq.write(sTexto.toUtf8());
}

} // namespace

void InsereDadosLogin(TBancoTeste& banco)
{
  const QString sSenha = Utilitarios::Cript(QStringLiteral("SEGREDO"));
  // DATA_ENCERRAMENTO is relative to today, one month back, so it does not age: on 31 March,
  // addMonths(-1) gives the last day of February.
  banco.Executa({
      "insert into GER_EMPRESA (EMPRESA) values (1)",
      "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, NOME_FANTASIA, USA_NOME_FANTASIA_RODAPE, CNPJ, MARCA, "
      "TIPO_MARCA, UF) values (1, 1, 'AUTO CENTER LTDA', 'AUTO CENTER', 'S', '11222333000181', 'FIAT', 'A', 'SP')",
      QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, '%1')")
          .arg(QDate::currentDate().addMonths(-1).toString(Qt::ISODate)),
      QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO, INTERVALO_MSG) "
                     "values (1, 'DEMO', '%1', 'USUARIO DEMONSTRACAO', 'A', 'S', 5)")
          .arg(sSenha),
      QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO) "
                     "values (2, 'INATIVO', '%1', 'USUARIO INATIVO', 'A', 'N')")
          .arg(sSenha),
      QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO) "
                     "values (3, 'SEMREVENDA', '%1', 'USUARIO SEM REVENDA', 'A', 'S')")
          .arg(sSenha),
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (1, 1, 1, 'S')",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (2, 1, 1, 'S')",
      "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (3, 1, 1, 'N')",
  });
}

TProgramaTeste::TProgramaTeste() : sPvPastaAnterior(QDir::currentPath())
{
  InsereDadosLogin(banco);
  // The folders come before the files, since QFile creates a file but not its missing parent
  // folder.
  QDir(Pasta()).mkpath(QStringLiteral("config"));
  QDir(Pasta()).mkpath(QStringLiteral("atualizacao"));
  Escreve(Executavel(), QStringLiteral("#!/bin/sh\n"));
  Escreve(QDir(Pasta()).filePath(QStringLiteral("orvane.ini")),
          QDir(Pasta()).filePath(QStringLiteral("config")) + u'\n');
  EscreveConexao(banco.Arquivo());
  QDir::setCurrent(Pasta());
}

// The destructor body runs before the members are destroyed, so the process leaves the folder
// while banco still exists.
TProgramaTeste::~TProgramaTeste() { QDir::setCurrent(sPvPastaAnterior); }

QString TProgramaTeste::Executavel() const
{
  return QDir(Pasta()).filePath(QStringLiteral("AtualizaDadosXMLEntradaNota"));
}

QString TProgramaTeste::PastaAtualizacao() const { return QDir(Pasta()).filePath(QStringLiteral("atualizacao")); }

void TProgramaTeste::EscreveConexao(const QString& sDataBase)
{
  // The two-argument arg fills both places in one pass, so a "%2" inside the database path would
  // stay as it is.
  Escreve(QDir(Pasta()).filePath(QStringLiteral("config/conexao.dat")),
          QStringLiteral("[BANCODADOS]=INTERBASE\n[DATABASE]=%1\n[DIRATUALIZACAO]=%2\n")
              .arg(sDataBase, PastaAtualizacao()));
}

void TProgramaTeste::ApagaIni() { QFile::remove(QDir(Pasta()).filePath(QStringLiteral("orvane.ini"))); }

void TProgramaTeste::ApagaConexao() { QFile::remove(QDir(Pasta()).filePath(QStringLiteral("config/conexao.dat"))); }

TInicioPrograma TProgramaTeste::Inicio(const QStringList& lParametros) const
{
  TInicioPrograma inicio;
  inicio.lParametros = lParametros;
  inicio.sExecutavel = Executavel();
  return inicio;
}

QStringList TProgramaTeste::LinhasLogLogin() const
{
  QFile arq(QDir(Pasta()).filePath(QStringLiteral("logorvane.txt")));
  // A log that was not written reads the same as an empty one: no lines.
  if (!arq.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool TProgramaComando::Inicia(const QStringList& lExtras)
{
  // On a second call the new window is built before the assignment destroys the previous one.
  Janela = std::make_unique<TfrmMenu>(Programa.Inicio(QStringList{"/USU=DEMO", "/SEN=SEGREDO"} + lExtras));
  if (!Janela->FormCreate())
    return false;
  return Janela->FormShow();
}

void TProgramaComando::FechaProximoModal()
{
  RespondeProximoModal([](QWidget* w) { w->close(); });
}

void TProgramaComando::RespondeProximoModal(std::function<void(QWidget*)> fResposta)
{
  // fResposta is captured by value because it runs after this method has returned. The caption is
  // stored first, so the reply may read sModal or close the window.
  RespondeModal(
      [this, fResposta](QWidget* w) {
        sModal = w->windowTitle();
        fResposta(w);
      },
      &Respostas);
}

int TProgramaComando::AcessosMenu(int iMenu)
{
  QSqlQuery q(Programa.Banco().Conexao());
  q.exec(QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU where USUARIO = 1 and EMPRESA = 1 and "
                        "REVENDA = 1 and MENU = %1 and DATAHORA_ACESSO is not null")
             .arg(iMenu));
  // count(*) gives a row even for zero accesses, so -1 means the query failed, not that the menu
  // was unused.
  return q.next() ? q.value(0).toInt() : -1;
}

QList<QMdiSubWindow*> TProgramaComando::Janelas()
{
  // Windows closed with deleteLater stay in the list until their deferred deletion is delivered,
  // so it is forced here for all objects.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return Janela->mdiArea->subWindowList();
}

QString TProgramaComando::UltimaMensagem() const
{
  return Dialogos.Mensagens.isEmpty() ? QString() : Dialogos.Mensagens.last().sMensagem;
}
