#pragma once
// Questions to the web front end: a server operation that cannot open a window posts its
// question as JSON text (Aplicacao's RetornoCallback) and waits until the party serving the
// front end stores the answer (Aplicacao's MensagemWebConfirmacao, matched by the question's id).
// The wait looks at the answer at once and after every pause of the application (1000 ms), keeps
// the event loop running as one wait of the thread up to the question's time limit
// (EsperaCondicao), and ends one pause after the answer was taken, or at that limit, or when cut
// short.

#include <QEventLoop>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

class TAplicacao;

// Question kinds (ordinal values 0 to 9 travel in the JSON).
enum TTiposMensagemPerguntas {
  ttPergunta,
  ttInformacao,
  ttAlerta,
  ttErro,
  ttInputBox,
  ttSelecionaRegistro,
  ttPanelForm,
  ttRelatorio,
  ttForm,
  ttDocumentoWord
};

// The result of a record selection made in the front end.
class TResultadoSelRegistro
{
public:
  QString listaSelecionados;
  bool retorno = false;
  QString descSelecionados;
  QString selecionados;

  // {"FlistaSelecionados", "FRetorno", "FdescSelecionados", "FSelecionados"}.
  QString ToJson() const;
};

// One answer, stored by the party serving the front end.
class TMensagemWebConfirmacao
{
public:
  int Resposta = 0; // the modal result chosen
  double id = 0;    // the question answered
  QString Observacao;
  int Tipo = 0; // the question kind answered
  TResultadoSelRegistro ResultadoSelRegistro;

  // {"FResposta", "Fid", "FObservacao", "FTipo", "FResultadoSelRegistro"}.
  QString ToJson() const;
};

// One question.
class TMensagemWebPergunta
{
public:
  // The id is a random whole number from 0 to 99998; the front end has pTempoMilissegundo to
  // answer (CriaTimer).
  TMensagemWebPergunta(int pTempoMilissegundo, TTiposMensagemPerguntas ptipo);

  // Sets the time the front end has to answer: Resposta gives up once it has passed.
  void CriaTimer(int pTempoMilissegundo) { iPvTempoLimiteMs = pTempoMilissegundo; }
  // Forgets the answer taken: the next Resposta waits for a new one.
  void VerificaResposta(QObject* Sender = nullptr)
  {
    Q_UNUSED(Sender);
    bPvWebRespondeu = false;
  }

  double id = 0;
  TTiposMensagemPerguntas tipo = ttPergunta;
  QString mensagem;
  QString nomeComponente;
  int tempoEmSegundo = 0;
  QJsonValue dadosSelRegistro; // the record selection described, as its JSON object

  // Waits for the answer with this id in A's MensagemWebConfirmacao, looking at once and after
  // every pause of A and letting the event loop run, and answers its Resposta one pause after
  // taking it; the answer object is dropped from A unless it answers a record selection. mrCancel
  // when the time limit passes first, or the wait is cut short before the answer came (a wait it
  // is in reached its deadline, or the program ends).
  int Resposta(TAplicacao& A);
  int Resposta();
  bool Respondida() const { return bPvWebRespondeu; }
  int TempoLimiteMs() const { return iPvTempoLimiteMs; }

  // {"Timer", "WebRespondeu", "id", "tipo", "mensagem", "nomeComponente", "tempoEmSegundo",
  //  "dadosSelRegistro"}; the timer is always null.
  QString ToJson() const;

private:
  bool bPvWebRespondeu = false;
  int iPvTempoLimiteMs = 0;
};

class TUtils
{
public:
  static QString IfThenStr(bool bCondicao, const QString& sVerdadeiro, const QString& sFalso)
  {
    return bCondicao ? sVerdadeiro : sFalso;
  }
  // An object without fields: "{}".
  static QString ToJson() { return QStringLiteral("{}"); }
};

inline QString IfThenStr(bool bCondicao, const QString& sVerdadeiro, const QString& sFalso)
{
  return TUtils::IfThenStr(bCondicao, sVerdadeiro, sFalso);
}

// A pause during which the event loop keeps running, one wait of the thread that ends by
// the nearest deadline of the waits it is in (EsperaAte): whether its time passed; false when it
// was cut short (TextoEsperaInterrompida tells why). What its events begin ends with it: a loop
// that looks now and then until a limit of its own is one wait (EsperaCondicao), not pauses.
bool Pausa(int iMilissegundos);

// Whether an item of the list equals the text, ignoring case unless the list is case-sensitive.
bool ListaContem(const QStringList& lstLista, const QString& sTexto, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// The modal question behind the data modules' ShowModalTrov: asks the front end for a modal
// answer naming the class of pForm (90 seconds), with PilhaCallback at 0 during the wait.
int ExibeModalWeb(const QObject& pForm, TAplicacao& A);
int ExibeModalWeb(const QObject& pForm);
