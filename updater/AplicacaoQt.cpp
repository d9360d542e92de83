#include "updater/AplicacaoQt.h"

#include "app/Dialogos.h"
#include "db/OutraEstacao.h"
#include "network/Esperas.h"

#include <QThread>

#include <cstdio>
#include <cxxabi.h>
#include <new>

namespace {

// The user's words for an exception of an event: those of MensagemExcecao, or words of our own for
// what is no std::exception.
QString TextoExcecaoDeEvento(std::exception_ptr pExcecao)
{
  QString sTexto;
  try {
    std::rethrow_exception(pExcecao);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Memória insuficiente para concluir a operação.");
  } catch (const std::exception& e) {
    sTexto = MensagemExcecao(e);
  } catch (...) {
  }
  return sTexto.trimmed().isEmpty() ? QStringLiteral("Erro inesperado.") : sTexto;
}

} // namespace

TAplicacaoQt::TAplicacaoQt(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoQt::notify(QObject* pReceptor, QEvent* pEvento)
{
  std::exception_ptr pExcecao;
  try {
    return QApplication::notify(pReceptor, pEvento);
  } catch (const abi::__forced_unwind&) {
    // A thread's cancellation unwinds its stack to its end.
    throw;
  } catch (...) {
    pExcecao = std::current_exception();
  }
  TrataExcecao(std::move(pExcecao));
  return false;
}

void TAplicacaoQt::TrataExcecao(std::exception_ptr pExcecao)
{
  if (EntregaExcecaoAEspera(pExcecao))
    return;
  if (QThread::currentThread() != thread())
    std::rethrow_exception(pExcecao);
  const QString sTexto = TextoExcecaoDeEvento(pExcecao);
  if (lPvMostradas.contains(sTexto))
    return;
  lPvMostradas.append(sTexto);
  try {
    MensagemDlg(sTexto, mtError, mbOK);
  } catch (...) {
    // No dialog service (before start-up installed it, after its end), or none that could show it.
    std::fprintf(stderr, "%s\n", qPrintable(sTexto));
  }
  lPvMostradas.removeOne(sTexto);
}
