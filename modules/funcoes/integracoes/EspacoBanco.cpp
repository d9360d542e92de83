// The database space check: warns when a tablespace (Oracle), a data file (SQL Server) or the
// Firebird database file is running out of room or the whole database nears the maximum size
// set for the dealership, and when the database-updater service has stopped fetching scripts.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"

#include <cmath>

namespace {

// "%f" of the messages: two decimals with the application's decimal comma.
QString Percentual(double d) { return QString::number(d, 'f', 2).replace(u'.', u','); }

// Begins with a space because it is appended straight after the full stop that ends a warning.
const QString sFimAviso = u" Em caso de dúvidas contate seu administrador do banco de dados."_qs;

} // namespace

// Returns one query per database type, and the three share a contract: six columns in the same
// order, since VerificaTablespaces reads them by position from 0 to 5. They are the name, YES or
// NO for automatic growth, maximum size, current size, occupied size and free percent, with the
// sizes in megabytes. A column added or moved in one dialect has to change in the others and in
// the reader.
QString TdmFuncoesGeraisServer::SQLEspacoBanco(const QString& sBancoDados)
{
  // Free extents are summed per tablespace before the join; joined one by one they would repeat
  // the data files and inflate sum(DF.BYTES). The left join with nvl keeps a tablespace that has
  // no free extent at all, which then shows 0 percent free. With 1000 MB of files and 50 MB free,
  // the row gives 950 occupied and 5 percent.
  if (sBancoDados == u"ORACLE")
    return u"select DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE,"
           " round(sum(DF.MAXBYTES) / 1024 / 1024) TAMANHO_MAXIMO,"
           " round(sum(DF.BYTES) / 1024 / 1024) TAMANHO_REAL,"
           " round(sum(DF.BYTES) / 1024 / 1024) - round(nvl(max(FS.LIVRE), 0) / 1024 / 1024) ESPACO_OCUPADO,"
           " nvl(100 * round(max(FS.LIVRE) / 1024 / 1024) / nullif(round(sum(DF.BYTES) / 1024 / 1024), 0), 0)"
           " PERCENTUAL_LIVRE"
           " from SYS.DBA_DATA_FILES DF"
           " join SYS.DBA_TABLESPACES TS on TS.TABLESPACE_NAME = DF.TABLESPACE_NAME"
           " left join (select TABLESPACE_NAME, sum(BYTES) LIVRE from SYS.DBA_FREE_SPACE"
           " group by TABLESPACE_NAME) FS on FS.TABLESPACE_NAME = DF.TABLESPACE_NAME"
           " where TS.CONTENTS = 'PERMANENT' and DF.TABLESPACE_NAME not in ('SYSAUX', 'SYSTEM')"
           " group by DF.TABLESPACE_NAME, DF.AUTOEXTENSIBLE"
           " order by 4 desc"_qs;
  // SQL Server counts SIZE, MAX_SIZE and SpaceUsed in 8 KB pages, so dividing by 128 gives
  // megabytes: 12800 pages are 100 MB. An unlimited MAX_SIZE of -1 rounds to 0, which
  // AvisosEspacoBanco treats as having no maximum. The nullif keeps a file that rounds to 0 MB
  // from dividing by zero.
  if (sBancoDados == u"SQLSERVER")
    return u"select F.TABLESPACE_NAME, F.AUTOEXTENSIBLE, F.TAMANHO_MAXIMO, F.TAMANHO_REAL,"
           " F.TAMANHO_REAL - F.LIVRE ESPACO_OCUPADO,"
           " isnull(round(100 * F.LIVRE / nullif(F.TAMANHO_REAL, 0), 2), 0.00) PERCENTUAL_LIVRE"
           " from (select NAME TABLESPACE_NAME, case when GROWTH = 0 then 'NO' else 'YES' end AUTOEXTENSIBLE,"
           " round(MAX_SIZE / 128.0, 0) TAMANHO_MAXIMO, round(SIZE / 128.0, 0) TAMANHO_REAL,"
           " case when round(SIZE / 128.0, 0) = 0"
           " then 1 - cast(fileproperty(NAME, 'SpaceUsed') as float) / 128"
           " else round(SIZE / 128.0, 0) - cast(fileproperty(NAME, 'SpaceUsed') as float) / 128 end LIVRE"
           " from SYS.DATABASE_FILES where TYPE_DESC = 'ROWS') F"_qs;
  // Firebird's monitoring table gives the pages the database file holds; the file grows on
  // demand (no maximum of its own), so its pages count as used and only the maximum size set
  // for the dealership can be near.
  if (sBancoDados == u"INTERBASE")
    return u"select cast(MON$DATABASE_NAME as varchar(255)) TABLESPACE_NAME, cast('YES' as varchar(3)) AUTOEXTENSIBLE,"
           " 0 TAMANHO_MAXIMO,"
           " round(MON$PAGES * MON$PAGE_SIZE / 1048576.0) TAMANHO_REAL,"
           " round(MON$PAGES * MON$PAGE_SIZE / 1048576.0) ESPACO_OCUPADO,"
           " 0 PERCENTUAL_LIVRE"
           " from MON$DATABASE"_qs;
  // An unknown database type gets an empty text, which VerificaTablespaces turns into a notice
  // that the check is not available.
  return QString();
}

// Works only on the rows it is given and returns the texts, leaving the sending to the caller.
// dPctLivre is the free percent at or below which a warning is due; iTamanhoMaximoBD is in
// megabytes like the rows, and 0 or less skips the test of the whole database.
QStringList TdmFuncoesGeraisServer::AvisosEspacoBanco(const std::vector<TEspacoBanco>& lEspacos, double dPctLivre,
                                                      int iTamanhoMaximoBD)
{
  QStringList lAvisos;
  qint64 iTotalOcupado = 0;
  for (const TEspacoBanco& e : lEspacos) {
    // The free percent as a whole number, rounded to the nearest.
    const qint64 iLivre = std::llround(e.dPercentualLivre);
    // A space that cannot grow is judged by the free room inside its files. The rounded percent is
    // compared, so with a limit of 10 a space with 10.4 percent free warns and one with 10.5 does
    // not, while the message shows the unrounded figure.
    if (iLivre <= dPctLivre && e.sAutoExtensivel == u"NO")
      lAvisos << u"O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma não está definida"
                 " como autoexpansível. Percentual de espaço livre [%2]."_qs.arg(e.sNome,
                                                                                 Percentual(e.dPercentualLivre)) +
                     sFimAviso;
    else if (iLivre <= dPctLivre && e.dTamanhoMaximo > 0) {
      // A space that grows by itself may be nearly full just before it extends, so it is measured
      // against its maximum instead. With 950 MB occupied, a maximum of 1000 leaves 5 percent and
      // warns under a limit of 10, while a maximum of 4000 leaves 76.25 and stays quiet.
      const double dLivreMaximo = 100 - e.dEspacoOcupado / e.dTamanhoMaximo * 100;
      if (dLivreMaximo <= dPctLivre)
        lAvisos << u"O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma já está com o seu"
                   " tamanho máximo. Percentual de espaço livre [%2]."_qs.arg(e.sNome, Percentual(dLivreMaximo)) +
                       sFimAviso;
    }
    // Counts towards the whole database whether or not the space itself drew a warning; fractions
    // of a megabyte are cut off for each space.
    iTotalOcupado += qint64(e.dEspacoOcupado);
  }
  if (iTamanhoMaximoBD > 0) {
    // 9500 MB occupied of a maximum of 10000 leaves 5 percent. A database already over its maximum
    // gives a negative percent, which still passes the test below.
    const double dLivreBD = 100 - double(iTotalOcupado) * 100 / iTamanhoMaximoBD;
    if (dLivreBD <= dPctLivre)
      lAvisos << u"O tamanho máximo da base de dados definido em Empresas e Revendas, aba [Parâmetros], subaba"
                 " [Troca de Senha/Banco de Dados] está para ser atingido. Percentual de espaço livre [%1]."_qs.arg(
                     Percentual(dLivreBD)) +
                     sFimAviso;
  }
  return lAvisos;
}

// Runs two independent checks on the same sdsAux data set, so each query has to be finished before
// the next one starts. Errors of the space check reach the caller; standard exceptions of the
// updater check do not.
void TdmFuncoesGeraisServer::VerificaTablespaces(TDBXCallback* cbPfMensagem)
{
  TSQLDataSet* sds = Sds(u"sdsAux"_qs);
  const QString sBanco = pPvAplicacao->BancoDados();

  // ---- space
  const std::optional<QVariantList> parametros = PrimeiraLinha(
      sds, u"select PCT_LIVRE_BD, TAMANHO_MAXIMO_BD from GER_REVENDA  where EMPRESA = 1    and REVENDA = 1"_qs);
  // Without a row for company 1, branch 1 the limit is 0, which switches the space check off; the
  // updater check further down still runs.
  const double dPctLivre = parametros ? parametros->at(0).toDouble() : 0.0;
  const int iTamanhoMaximoBD = parametros ? parametros->at(1).toInt() : 0;
  if (dPctLivre > 0) {
    const QString sEspaco = SQLEspacoBanco(sBanco);
    if (sEspaco.isEmpty())
      EnviaAviso(cbPfMensagem, "mtWarning",
                 u"A verificação do espaço livre não está disponível para o banco de dados [%1]."_qs.arg(sBanco));
    else {
      // The rows are copied out and the data set closed before the first message goes through the
      // callback.
      std::vector<TEspacoBanco> lEspacos;
      sds->Close();
      sds->SetCommandText(sEspaco);
      try {
        sds->Open();
        // Name and flag are trimmed because AvisosEspacoBanco compares the flag with exactly NO.
        for (; !sds->Eof(); sds->Next())
          lEspacos.push_back({sds->Valor(0).toString().trimmed(), sds->Valor(1).toString().trimmed(),
                              sds->Valor(2).toDouble(), sds->Valor(3).toDouble(), sds->Valor(4).toDouble(),
                              sds->Valor(5).toDouble()});
      } catch (...) {
        // The shared data set is handed back closed and without a command even when the query
        // fails; the error then goes on to the caller.
        sds->Close();
        sds->SetCommandText(QString());
        throw;
      }
      sds->Close();
      for (const QString& sAviso : AvisosEspacoBanco(lEspacos, dPctLivre, iTamanhoMaximoBD))
        EnviaAviso(cbPfMensagem, "mtWarning", sAviso);
    }
  }

  // ---- the database-updater service; its errors are ignored
  try {
    // Both forms give the elapsed time in days. The cast keeps four decimals, the same resolution
    // as the comparison in ten-thousandths below.
    const QString sTempo = sBanco == u"ORACLE"
                               ? u"(SYSDATE - ULTIMA_BUSCA_SCRIPT) TEMPO"_qs
                               : u"cast(CURRENT_TIMESTAMP - ULTIMA_BUSCA_SCRIPT as numeric(8,4)) TEMPO"_qs;
    const std::optional<QVariantList> linha =
        PrimeiraLinha(sds, u"select "_qs + sTempo + u" from GER_EMPRESA "_qs + u" where EMPRESA = 1"_qs);
    // Days compared in ten-thousandths: more than 1 by over 0.0005.
    if (linha && !linha->at(0).isNull() && std::llround(linha->at(0).toDouble() * 10000) - 10000 > 5) {
      const QString sAviso = u"O serviço [Trov - Serviço atualizador da base de dados] deve ser instalado e precisa"
                             " estar em execução no Windows da máquina servidora de aplicação!"_qs;
      // Has its own try so that a log row that cannot be written does not keep the warning below
      // from being sent.
      try {
        ExecutaComando(sds,
                       u"insert into GER_LOG_ERRO (USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA,"
                       " REVENDA, TROV_DMS) values (:USUARIO, :DTA_ERRO, null, null, null, :MENSAGEM, null, null,"
                       " 'B')"_qs,
                       {{u"USUARIO"_qs, pPvAplicacao->Usuario()},
                        {u"DTA_ERRO"_qs, pPvConexao->DataHora(false, true)},
                        {u"MENSAGEM"_qs, sAviso}});
      } catch (const std::exception&) {
      }
      EnviaAviso(cbPfMensagem, "mtWarning", sAviso);
    }
  } catch (const std::exception&) {
  }
  sds->Close();
  sds->SetCommandText(QString());
}

void TFuncoesGeraisConsultasDiversas::VerificaTablespaces()
{
  pPvServidor->VerificaTablespaces(pPvGeral->MensagemCallback());
}
