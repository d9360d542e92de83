/*
 * Turns questions for the web front end into JSON and waits for their answers. ExibeModalWeb
 * builds a question, posts its JSON in the application object and calls Resposta, which looks in
 * that same object for a confirmation while the event loop runs. Question and answer are tied by
 * the id alone: a confirmation with another id is left in place and the wait goes on.
 */
#include "app/MensagemWeb.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/JsonOrdenado.h"
#include "network/Esperas.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <algorithm>

#include <stdexcept>

namespace {

// Raises instead of dereferencing a null global, so the overloads without an application argument
// fail with a message when called too early.
TAplicacao& AplicacaoAtual()
{
  if (!Aplicacao)
    throw std::logic_error("Aplicação não criada.");
  return *Aplicacao;
}

} // namespace

// A negative time becomes 0. Only an end by this very deadline gives true.
bool Pausa(int iMilissegundos)
{
  // The window keeps answering while the front end decides.
  return EsperaAte(QDeadlineTimer(std::max(0, iMilissegundos), Qt::PreciseTimer)) == TFimEspera::Prazo;
}

QString TResultadoSelRegistro::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("FlistaSelecionados"), listaSelecionados)
      .Membro(QStringLiteral("FRetorno"), retorno)
      .Membro(QStringLiteral("FdescSelecionados"), descSelecionados)
      .Membro(QStringLiteral("FSelecionados"), selecionados)
      .Texto();
}

QString TMensagemWebConfirmacao::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("FResposta"), Resposta)
      .Membro(QStringLiteral("Fid"), id)
      .Membro(QStringLiteral("FObservacao"), Observacao)
      .Membro(QStringLiteral("FTipo"), Tipo)
      .MembroJson(QStringLiteral("FResultadoSelRegistro"), ResultadoSelRegistro.ToJson())
      .Texto();
}

// The id is kept as a double, which holds these whole numbers exactly, so comparing ids with != in
// Resposta is reliable.
TMensagemWebPergunta::TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo)
    : id(QRandomGenerator::global()->bounded(99999)), tipo(ptipo)
{
  CriaTimer(pTempoMilissegundo);
}

int TMensagemWebPergunta::Resposta(TAplicacao& A)
{
  // mrOk is also what a later call returns at once after an answer was taken, until
  // VerificaResposta clears the flag.
  int iResultado = mrOk;
  if (bPvWebRespondeu)
    return iResultado;
  const QDeadlineTimer Prazo(iPvTempoLimiteMs, Qt::PreciseTimer);
  const auto fRespondida = [&] {
    // This shared pointer keeps the confirmation alive while it is read, even after A drops it
    // below.
    const std::shared_ptr<TMensagemWebConfirmacao> pConfirmacao = A.MensagemWebConfirmacao();
    if (!pConfirmacao || pConfirmacao->id != id)
      return false;
    bPvWebRespondeu = true;
    iResultado = pConfirmacao->Resposta;
    // A record selection stays in A, so its ResultadoSelRegistro can still be read after the
    // return.
    if (pConfirmacao->Tipo != ttSelecionaRegistro)
      A.SetMensagemWebConfirmacao(nullptr);
    return true;
  };
  // One wait up to the time limit, looking at once and after every pause (what its events begin
  // keeps that limit); cut short (a wait this one is in reached its deadline, or the program ends),
  // it ends unanswered.
  const TFimEspera Fim = fRespondida() ? TFimEspera::Terminou
                                       : EsperaCondicao(fRespondida, A.PausaCallback(), Prazo);
  if (Fim != TFimEspera::Terminou)
    return mrCancel;
  // The look that took the answer is followed by a pause too.
  Pausa(A.PausaCallback());
  return iResultado;
}

int TMensagemWebPergunta::Resposta() { return Resposta(AplicacaoAtual()); }

QString TMensagemWebPergunta::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("Timer"), QJsonValue::Null)
      .Membro(QStringLiteral("WebRespondeu"), bPvWebRespondeu)
      .Membro(QStringLiteral("id"), id)
      .Membro(QStringLiteral("tipo"), int(tipo))
      .Membro(QStringLiteral("mensagem"), mensagem)
      .Membro(QStringLiteral("nomeComponente"), nomeComponente)
      .Membro(QStringLiteral("tempoEmSegundo"), tempoEmSegundo)
      .Membro(QStringLiteral("dadosSelRegistro"), dadosSelRegistro.isUndefined() ? QJsonValue::Null : dadosSelRegistro)
      .Texto();
}

bool ListaContem(const QStringList& lstLista, const QString& sTexto, Qt::CaseSensitivity cs)
{
  return lstLista.contains(sTexto, cs);
}

int ExibeModalWeb(const QObject& pForm, TAplicacao& A)
{
  // The local shared pointer keeps the question alive through the wait, whatever the events do to
  // the one in A.
  auto pPergunta = std::make_shared<TMensagemWebPergunta>(90000, ttForm);
  pPergunta->nomeComponente = QString::fromLatin1(pForm.metaObject()->className());
  A.SetMensagemPergunta(pPergunta);
  A.SetRetornoCallback(pPergunta->ToJson());

  // A count of 3 becomes 0 for the wait and 3 again after it; a count below 1 ends as 0.
  const int iPilha = A.PilhaCallback() >= 1 ? A.PilhaCallback() : 0;
  if (A.PilhaCallback() >= 1)
    A.SetPilhaCallback(0);
  const int iResposta = pPergunta->Resposta(A);
  A.SetPilhaCallback(iPilha);
  return iResposta;
}

int ExibeModalWeb(const QObject& pForm) { return ExibeModalWeb(pForm, AplicacaoAtual()); }
