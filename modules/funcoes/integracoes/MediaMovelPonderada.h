#pragma once
// Moving weighted averages of the ICMS, ICMS-ST, ICMS-ST base and FCP-ST unit values of the
// parts in stock, per item and day, for the digital tax bookkeeping of states that ask for them.
// A run recomputes whole months from the finished entry and exit invoices and replaces the
// period's rows of EFD_MEDIA_MOVEL_PONDERADA in one transaction; on request it writes three
// ";"-separated log files showing each step.

#include "app/GravacaoArquivo.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>

class TAplicacao;
class TdmConexao;
class TResultadoConsulta;

// (Qs x Vs + Qe x Ve) / (Qs + Qe) rounded to cents; 0 when Qs + Qe is 0.
double CalculaMediaPonderada(double Qs, double Vs, double Qe, double Ve);

class TMediaMovelPonderada
{
public:
  TMediaMovelPonderada(TAplicacao& apl, TdmConexao& con);
  ~TMediaMovelPonderada();

  // PitemEstoque 0 or less: every item. pPastaLog empty: no logs; otherwise the folder of the
  // logs, optionally preceded by "/*label*/", which makes the opening averages be recomputed
  // from older entries instead of read from the table. Errors reach the caller (database
  // errors as EDatabaseError, an unusable log folder as std::runtime_error) and leave the
  // table as it was.
  void BuscaMediaImpostos(int pEmpresa, int pRevenda, int PitemEstoque, const QDateTime& pDtaInicio,
                          const QDateTime& pDtaFim, const QString& pPastaLog);

private:
  // A day of an item in the working table.
  struct TLinha
  {
    QString sItemPub;
    double dIcms = 0;
    double dIcmsSt = 0;
    double dBaseSt = 0;
    double dFcpSt = 0;
    double dQuantidade = 0; // balance after the day's last movement
    QString sHistorico;
  };
  // The running state of the item being walked.
  struct TMedias
  {
    double dIcms = 0;
    double dIcmsSt = 0;
    double dBaseSt = 0;
    double dFcpSt = 0;
  };

  QString MontaSQLMovimentosMedia(bool bAbertura) const;
  void BuscaUltimaMediaItem(int iItem);
  void CalculaSaldoInicialMedia(const TResultadoConsulta& rMovimentos, qsizetype iLinha, double dSaldo);
  void ExcluiMediasPeriodo();
  // A log of the run: its lines gathered in a file of the process's own (TArquivoEmMemoria) while
  // the run works on the database, and written whole by ConcluiArquivosLogMedia (SubstituiArquivo),
  // before the averages are committed; the file itself is neither open nor locked meanwhile.
  struct TLogMedia
  {
    QString sArquivo;
    TArquivoEmMemoria Linhas;
  };
  // The three logs of a run, each checked at once as the routine will write it (a folder that
  // takes no file ends the run before its work): a log refused (a full disk, a file another program
  // holds) ends the run with the file's name and the reason.
  void CriaArquivosLogMedia(const QString& sPasta);
  void ConcluiArquivosLogMedia();
  void GravaLogMovimentoMedia(int iItem, const QDate& dData, const TLinha& l, double dQuantidade, const QString& sTipo,
                              const TResultadoConsulta* r, qsizetype iLinha);
  void GravaLinha(TLogMedia& f, const QStringList& lCampos);
  QString Numero(double d) const;
  QString Geral(double d) const;

  TAplicacao& apl;
  TdmConexao& con;
  // Parameters and period of the run.
  int iEmpresa = 0;
  int iRevenda = 0;
  int iItemEstoque = 0;
  QDate dInicio;
  QDate dFim;
  QString sRotulo;
  bool bLog = false;
  TMedias medias;
  std::map<std::pair<int, QDate>, TLinha> cdsImpostos;
  std::unique_ptr<TLogMedia> fPorNota, fMedia, fSaldoInicial;
};
