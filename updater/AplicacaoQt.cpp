#include "updater/AplicacaoQt.h"

#include "app/Dialogos.h"
#include "db/OutraEstacao.h"
#include "network/Esperas.h"

#include <QEvent>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace {

// Whether e is one of the standard library's own errors (its words English, a container's index or
// a conversion's): of a type of the library's, but the plain runtime error the program raises with
// words of its own.
bool ErroDaBibliotecaPadrao(const std::exception& e)
{
  if (typeid(e) == typeid(std::runtime_error))
    return false;
  int iStatus = -1;
  const std::unique_ptr<char, decltype(&std::free)> pNome(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &iStatus), &std::free);
  return iStatus == 0 && std::string_view(pNome.get()).starts_with("std::");
}

// The user's words for an exception of an event: those of MensagemExcecao, the standard library's
// after the program's own, or the program's own for what is no std::exception.
QString TextoExcecaoDeEvento(std::exception_ptr pExcecao)
{
  const QString sInesperado = QStringLiteral("Ocorreu um erro inesperado e a operação não foi concluída.");
  QString sTexto;
  try {
    std::rethrow_exception(pExcecao);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Memória insuficiente para concluir a operação.");
  } catch (const std::exception& e) {
    sTexto = MensagemExcecao(e).trimmed();
    if (!sTexto.isEmpty() && ErroDaBibliotecaPadrao(e))
      return sInesperado + QStringLiteral(" Detalhe: ") + sTexto;
  } catch (...) {
  }
  return sTexto.isEmpty() ? sInesperado : sTexto;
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
  // What the handler was deciding is not done: a close is refused, the window stays.
  pEvento->ignore();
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
