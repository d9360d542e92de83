/*
 * Drives a run over XML files, stored documents or services invoices, one at a time, and keeps
 * going when one fails. The three loops share a pattern: Inicia resets the state,
 * ParaAntesDaProxima is asked before each item, the item is processed and counted, and Conclui
 * sets the final progress. Files and stored rows meet in ProcessaDocumento, which parses the XML
 * and hands the invoice to atualizaPv; services go straight to servicosPv. The summary, count and
 * stop flags describe the latest run only, since the next one clears them.
 */
#include "updater/ExecucaoAtualizacao.h"

#include "app/LeituraArquivo.h"
#include "db/ClientDataSet.h"
#include "db/OutraEstacao.h"
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/model/NotaFiscalEletronica.h"
#include "network/EncerramentoPorSinal.h"
#include "updater/BuscaNotas.h"

#include <QDir>
#include <QDirIterator>

TExecucaoAtualizacao::TExecucaoAtualizacao(TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes,
                                           TLogExecucao& log)
    : logPv(log), atualizaPv(con, geral, funcoes, log), servicosPv(con, log), documentosPv(con)
{}

void TExecucaoAtualizacao::Progresso(const QString& sTexto, int iMaximo, int iPosicao)
{
  if (AoProgresso)
    AoProgresso(sTexto, iMaximo, iPosicao);
}

QString TExecucaoAtualizacao::LinhaDocumentoIlegivel(const QString& sOrigem, const QString& sErro)
{
  // A reader that failed without a text, or with blanks only, still gets a reason in the line: the
  // general sErroMontarNota.
  return sPrefixoNotaNaoEncontrada + sOrigem + QStringLiteral(" NOK. ") +
         (sErro.trimmed().isEmpty() ? QString::fromLatin1(sErroMontarNota) : sErro.trimmed());
}

QString TExecucaoAtualizacao::RegistroArmazenado(const QVariant& vSequencia, const QString& sChave)
{
  QString s = QStringLiteral("FAT_XMLNFE_RECEBIDO SEQUENCIA ") + vSequencia.toString();
  if (!sChave.trimmed().isEmpty())
    s += QStringLiteral(" (chave ") + sChave.trimmed() + u')';
  return s;
}

// False means that the document failed. The refusals here write their own log line; past them the
// answer is AtualizaNota's. An empty sChaveListada turns the key comparison off, as for files,
// which were not listed with a key.
bool TExecucaoAtualizacao::ProcessaDocumento(const QString& sXML, const QString& sOrigem, const QString& sChaveListada)
{
  TNotaFiscalEletronica nota;
  QString sErro;
  // The reader answers true when it failed.
  if (XMLParaNota(sXML, nota, sErro)) {
    logPv.Adiciona(LinhaDocumentoIlegivel(sOrigem, sErro));
    return false;
  }
  // A document stored under the row's sequence since the search is another invoice's: neither the
  // listed invoice nor the other one is run in its place.
  if (!sChaveListada.isEmpty() && nota.ChaveDeAcesso() != sChaveListada) {
    logPv.Adiciona(LinhaDocumentoIlegivel(
        sOrigem, QStringLiteral("O documento armazenado tem a chave %1, não a da nota listada: busque as notas "
                                "novamente.")
                     .arg(nota.ChaveDeAcesso())));
    return false;
  }
  return atualizaPv.AtualizaNota(nota);
}

bool TExecucaoAtualizacao::ProcessaArmazenado(const TBlocoDocumentos& Bloco, const QVariant& vSequencia,
                                              const QString& sOrigem, const QString& sChaveListada)
{
  // Tested before the lookup: a failed read leaves the block without documents, and its rows would
  // otherwise be reported as not found.
  if (!Bloco.sErro.isEmpty()) {
    logPv.Adiciona(LinhaDocumentoIlegivel(sOrigem, Bloco.sErro));
    return false;
  }
  // An invalid sequence goes straight to the end iterator, because toLongLong() would turn it into
  // 0 and look up a sequence that the row does not have.
  const auto it =
      vSequencia.isValid() ? Bloco.hDocumentos.constFind(vSequencia.toLongLong()) : Bloco.hDocumentos.constEnd();
  if (it == Bloco.hDocumentos.constEnd()) {
    logPv.Adiciona(LinhaDocumentoIlegivel(sOrigem, QStringLiteral("Documento não encontrado em FAT_XMLNFE_RECEBIDO.")));
    return false;
  }
  // Looked at in place: a document ending in a line break would be copied whole by trimmed().
  if (QStringView(*it).trimmed().isEmpty()) {
    logPv.Adiciona(LinhaDocumentoIlegivel(sOrigem, QStringLiteral("Documento vazio em FAT_XMLNFE_RECEBIDO.")));
    return false;
  }
  return ProcessaDocumento(*it, sOrigem, sChaveListada);
}

TExecucaoAtualizacao::TBlocoDocumentos TExecucaoAtualizacao::LeBloco(const QList<qint64>& lSequencias)
{
  TBlocoDocumentos bloco;
  try {
    bloco.hDocumentos = documentosPv.Le(lSequencias);
  } catch (const EDatabaseError& e) {
    // The error is carried in the block instead of ending the run: the rows of this block fail
    // with its text, and the next block is read afresh.
    bloco.sErro = QStringLiteral("Erro ao ler os documentos armazenados: ") + MensagemErroBanco(e.Mensagem());
  }
  return bloco;
}

bool TExecucaoAtualizacao::ProcessaArquivo(const QString& sArquivo)
{
  QByteArray baTexto;
  if (QString sMotivo; !LeArquivo(sArquivo, LimiteDocumentoXml, baTexto, sMotivo)) {
    logPv.Adiciona(LinhaDocumentoIlegivel(sArquivo, TAtualizaNota::ArquivoNaoLido(sMotivo)));
    return false;
  }
  return ProcessaDocumento(TAtualizaNota::TextoArquivoXML(baTexto), sArquivo);
}

QStringList TExecucaoAtualizacao::ArquivosXML(const QString& sPasta)
{
  QStringList lArquivos;
  // QDir takes an empty path as the current directory, whose files would otherwise be listed.
  if (sPasta.trimmed().isEmpty())
    return lArquivos;
  // Names only, without each file's details, sorted as QDir sorts by name: a folder of 100,000
  // documents is listed in some 16 MB (with their details and paths it took 130 MB).
  for (QDirIterator it(sPasta, {QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden); it.hasNext();) {
    it.next();
    lArquivos.append(it.fileName());
  }
  lArquivos.sort();
  return lArquivos;
}

void TExecucaoAtualizacao::Inicia()
{
  sPvErro.clear();
  iPvProcessadas = 0;
  // A stop asked for before the run starts is forgotten here; Interrompe() counts only once the
  // run is under way.
  bPvInterromper = false;
  bPvInterrompida = false;
}

void TExecucaoAtualizacao::Conclui(int iTotal)
{
  // A stopped run leaves the bar where it was, such as 3 of 10. A finished one goes to 100 of 100
  // whatever its total, so a run of no invoices also fills the bar.
  if (bPvInterrompida)
    Progresso(sProgressoInterrompido, iTotal, iPvProcessadas);
  else
    Progresso(sProgressoConcluido, 100, 100);
}

bool TExecucaoAtualizacao::ParaAntesDaProxima(int iTotal)
{
  // Asked by the user (Esc), or by the program's end (SIGTERM): a stop the window's loop has not
  // read yet (no loop ran since the last invoice) is read now.
  LeSinalNaJanela();
  // When both stops are pending, the program's end gives the message its wording.
  const bool bEncerramento = SinalDeEncerramento() != 0;
  if (!bPvInterromper && !bEncerramento)
    return false;
  // Set only here, between invoices: a stop asked for during the last invoice finds nothing left
  // to prevent, and the run ends as concluded. The callers leave their loop on true, so the
  // summary built below is not overwritten by a later failure.
  bPvInterrompida = true;
  const QString sLinha = (bEncerramento ? QStringLiteral("Atualização interrompida pelo encerramento do programa: %1 "
                                                         "de %2 notas processadas.")
                                        : QStringLiteral("Atualização interrompida pelo usuário: %1 de %2 notas "
                                                         "processadas."))
                             .arg(iPvProcessadas)
                             .arg(iTotal);
  logPv.AdicionaInformacao(sLinha);
  // Failures of the invoices done are still told.
  sPvErro = sPvErro.isEmpty() ? sLinha : sLinha + u'\n' + sPvErro;
  return true;
}

bool TExecucaoAtualizacao::ExecutaDiretorio(const QString& sPasta)
{
  Inicia();
  // Inicia has already run, so after this refusal the count is 0 and ErroResumo() is empty: only
  // the returned false tells the caller that nothing was done.
  if (sPasta.trimmed().isEmpty() || !QDir(sPasta).exists())
    return false;
  const QDir dir(sPasta);
  // Listed once, before the first document: the total stays fixed, and a file added to the folder
  // during the run is not picked up.
  const QStringList lArquivos = ArquivosXML(sPasta);
  Progresso(sProgressoAtualizando, int(lArquivos.size()), 0);
  int iPosicao = 0;
  for (const QString& sArquivo : lArquivos) {
    if (ParaAntesDaProxima(int(lArquivos.size())))
      break;
    if (!ProcessaArquivo(dir.absoluteFilePath(sArquivo)))
      sPvErro = sMsgProblemasAtualizacao;
    // Failed documents count too: this is how many were gone through, not how many were updated.
    ++iPvProcessadas;
    Progresso(sProgressoAtualizando, int(lArquivos.size()), ++iPosicao);
  }
  // Reached after a stop as well, since the loop is left by break and not by return.
  atualizaPv.ConcluiExecucao();
  Conclui(int(lArquivos.size()));
  return true;
}

void TExecucaoAtualizacao::ExecutaNotas(TClientDataSet& cds, int iPrimeira, int iUltima)
{
  QList<int> lLinhas;
  // Bounds outside the rows are cut: with 5 rows, -2 to 9 becomes 0 to 4. A first row after the
  // last one gives an empty run.
  for (int i = std::max(iPrimeira, 0); i <= iUltima && i < cds.RecordCount(); ++i)
    lLinhas.append(i);
  ExecutaNotas(cds, lLinhas);
}

void TExecucaoAtualizacao::ExecutaNotas(TClientDataSet& cds, const QList<int>& lLinhas)
{
  Inicia();
  const int iRegistros = cds.RecordCount();
  QList<int> lValidas;
  // Rows out of range are dropped before the total is taken, so the bar can reach its maximum. The
  // order given is kept, and a row given twice runs twice.
  for (const int i : lLinhas)
    if (i >= 0 && i < iRegistros)
      lValidas.append(i);
  const int iTotal = int(lValidas.size());
  Progresso(sProgressoAtualizando, iTotal, 0);
  const TField* fSequencia = cds.FindField(QStringLiteral("SEQUENCIA"));
  const TField* fChave = cds.FindField(QStringLiteral("CHAVE_NFE"));
  // Without a SEQUENCIA field the value is invalid, and the row ends as a document not found
  // rather than stopping the run.
  const auto sequencia = [&](int i) { return fSequencia ? cds.Valor(i, fSequencia->Index()) : QVariant(); };
  TBlocoDocumentos bloco;
  for (int iPosicao = 0; iPosicao < iTotal;) {
    // Asked before the block is read, so a stopped run does not fetch documents it will not use.
    if (ParaAntesDaProxima(iTotal))
      break;
    // The documents are read a block at a time, when the run comes to the block: a statement for
    // each document cost a quarter of the run.
    if (iPosicao % TLeitorDocumentos::iPorLeitura == 0) {
      QList<qint64> lSequencias;
      for (const int j : lValidas.mid(iPosicao, TLeitorDocumentos::iPorLeitura))
        if (const QVariant v = sequencia(j); v.isValid())
          lSequencias.append(v.toLongLong());
      // Replaces the previous block, its error included, so one block of documents is held at a
      // time.
      bloco = LeBloco(lSequencias);
    }
    const int i = lValidas[iPosicao];
    const QVariant vSequencia = sequencia(i);
    const QString sChave = fChave ? cds.Valor(i, fChave->Index()).toString().trimmed() : QString();
    // A row without a sequence is named by its position counted from 1: row 0 appears as 1.
    const QString sOrigem = RegistroArmazenado(vSequencia.isValid() ? vSequencia : QVariant(i + 1), sChave);
    if (!ProcessaArmazenado(bloco, vSequencia, sOrigem, sChave))
      sPvErro = sMsgProblemasAtualizacao;
    ++iPvProcessadas;
    Progresso(sProgressoAtualizando, iTotal, ++iPosicao);
  }
  documentosPv.Libera();
  atualizaPv.ConcluiExecucao();
  Conclui(iTotal);
}

bool TExecucaoAtualizacao::ExecutaServicos(const TFiltroServicos& Filtro, QString* psErro)
{
  QList<TNotaServico> lNotas;
  if (!servicosPv.SelecionaNotasServico(Filtro, lNotas, psErro)) {
    // The overload that resets the state is not reached on this path, so it is done here;
    // otherwise the count and stop flag of the previous run would remain. The summary must be set
    // after it, because Inicia clears it.
    Inicia();
    sPvErro = sMsgProblemasAtualizacao;
    return false;
  }
  ExecutaServicos(lNotas);
  return true;
}

void TExecucaoAtualizacao::ExecutaServicos(const QList<TNotaServico>& lNotas)
{
  Inicia();
  Progresso(sProgressoAtualizando, int(lNotas.size()), 0);
  int iPosicao = 0;
  for (const TNotaServico& nota : lNotas) {
    if (ParaAntesDaProxima(int(lNotas.size())))
      break;
    if (!servicosPv.AtualizaNotaServico(nota))
      sPvErro = sMsgProblemasAtualizacao;
    ++iPvProcessadas;
    Progresso(sProgressoAtualizando, int(lNotas.size()), ++iPosicao);
  }
  // Services runs are closed on servicosPv, the object that updated them, and not on atualizaPv as
  // the document runs are.
  servicosPv.ConcluiExecucao();
  Conclui(int(lNotas.size()));
}
