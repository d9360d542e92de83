#pragma once
// The run of the working form without a window: the invoices of a directory of XML files, of
// the stored documents found by the search, or of a services selection, one after the other,
// with the progress told to whoever shows it. The form drives it and shows the closing
// messages; the unattended run drives it the same way.
//
// A document that cannot be read (or read as an NF-e) gets a failed line that names where it
// came from, the file or the stored row, and the reader's error; no invoice is touched. So does a
// stored row whose document is not the one the search listed (another access key: a document
// stored under its sequence since), an empty one, and the rows of a read the database failed.

#include "updater/AtualizaNota.h"
#include "updater/BuscaNotas.h"
#include "updater/ServicosNota.h"

#include <QHash>
#include <QList>
#include <QVariant>

class TClientDataSet;

inline const QString sMsgProblemasAtualizacao =
    QStringLiteral("Problemas na atualização das notas. Verificar Log de Execução.");
inline const QString sMsgProcessoConcluido = QStringLiteral("Processo Concluído com Sucesso.");
inline const QString sProgressoAtualizando = QStringLiteral("Atualizando Notas Fiscais");
inline const QString sProgressoConcluido = QStringLiteral("Processamento concluído");
inline const QString sProgressoInterrompido = QStringLiteral("Processamento interrompido");

class TExecucaoAtualizacao
{
public:
  TExecucaoAtualizacao(TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes, TLogExecucao& log);

  TAtualizaNota& Atualizacao() { return atualizaPv; }
  TServicosNota& Servicos() { return servicosPv; }
  TLogExecucao& Log() { return logPv; }

  // Progress of the run: the text of the bar, its maximum (the invoices of the run) and its
  // position (0 at the start, one more per invoice; "Processamento concluído" at 100 of 100 at
  // the end, or "Processamento interrompido" at the invoices processed of the run's).
  std::function<void(const QString& sTexto, int iMaximo, int iPosicao)> AoProgresso;

  // The error summary of the last run: empty, or "Problemas na atualização das notas. ...".
  const QString& ErroResumo() const { return sPvErro; }
  bool Sucesso() const { return sPvErro.isEmpty(); }
  // Asks the run under way to stop before its next invoice (the one under way ends as it
  // would: each invoice is its own transaction). A stopped run says so in the log and in
  // ErroResumo, and Interrompida is true.
  void Interrompe() { bPvInterromper = true; }
  bool Interrompida() const { return bPvInterrompida; }
  // Documents (files or stored rows) or services invoices the last run went through.
  int Processadas() const { return iPvProcessadas; }

  // The names of the *.xml files of the folder (any case of the extension), in name order; none
  // for an empty folder text, which names no folder.
  static QStringList ArquivosXML(const QString& sPasta);
  static int ContaArquivosXML(const QString& sPasta) { return int(ArquivosXML(sPasta).size()); }

  // Every XML file of the folder, each read by its own name. False, with nothing done, when no
  // folder is named or the folder does not exist.
  bool ExecutaDiretorio(const QString& sPasta);
  // The stored documents of the search's rows from iPrimeira to iUltima (0-based, inclusive), read
  // by their SEQUENCIA as the run comes to them, TLeitorDocumentos::iPorLeitura at a time. Each is
  // run only when its access key is the one the row was listed with.
  void ExecutaNotas(TClientDataSet& cds, int iPrimeira, int iUltima);
  // The stored documents of the search's rows in the order given (0-based row numbers).
  void ExecutaNotas(TClientDataSet& cds, const QList<int>& lLinhas);
  // The invoices of the services selection; false with the database's text in psErro when the
  // selection cannot be read (nothing is updated then).
  bool ExecutaServicos(const TFiltroServicos& Filtro, QString* psErro = nullptr);
  // The services invoices given, each by its whole key, in that order.
  void ExecutaServicos(const QList<TNotaServico>& lNotas);

  // The line of a document that could not be read: sOrigem (file path, or the stored row as
  // RegistroArmazenado names it) and the reason.
  static QString LinhaDocumentoIlegivel(const QString& sOrigem, const QString& sErro);
  // "FAT_XMLNFE_RECEBIDO SEQUENCIA n" (with the key the row was stored under, when it has one).
  static QString RegistroArmazenado(const QVariant& vSequencia, const QString& sChave);

private:
  void Progresso(const QString& sTexto, int iMaximo, int iPosicao);
  // Reads the document (sXML) and updates its invoice; an unreadable one is logged as coming
  // from sOrigem, and so is one whose access key is not sChaveListada (when given).
  bool ProcessaDocumento(const QString& sXML, const QString& sOrigem, const QString& sChaveListada = {});
  bool ProcessaArquivo(const QString& sArquivo);
  // The stored documents of a few rows, by their sequences; sErro when they could not be read.
  struct TBlocoDocumentos
  {
    QHash<qint64, QString> hDocumentos;
    QString sErro;
  };
  TBlocoDocumentos LeBloco(const QList<qint64>& lSequencias);
  // The stored document of that sequence, from the block read: one no longer stored, empty, that
  // could not be read or that is no longer the listed one (sChaveListada) is a failed line that
  // names sOrigem.
  bool ProcessaArmazenado(const TBlocoDocumentos& Bloco, const QVariant& vSequencia, const QString& sOrigem,
                          const QString& sChaveListada);
  // The closing state of the bar: done, or stopped by the user at the count of invoices processed.
  void Conclui(int iTotal);
  // A run starts: no summary, nothing counted, not stopped.
  void Inicia();
  // True, with the run's line and summary, when the user asked to stop before the next invoice.
  bool ParaAntesDaProxima(int iTotal);

  TLogExecucao& logPv;
  TAtualizaNota atualizaPv;
  TServicosNota servicosPv;
  TLeitorDocumentos documentosPv;
  QString sPvErro;
  int iPvProcessadas = 0;
  bool bPvInterromper = false;
  bool bPvInterrompida = false;
};
