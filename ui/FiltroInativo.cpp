/*
 * Rewrites a SELECT so that rows flagged in INATIVO_CONSULTAS drop out, working on a token list
 * instead of a full SQL parser. Tokens splits the statement and notes the parenthesis depth of
 * each piece, PrimeiraPalavra finds the clause keywords at depth 0, and TabelasEntre reads tables
 * and aliases between FROM and the cut. AplicaFiltroInativo ties these together: it asks the
 * catalogue about the tables found and inserts a condition for those that have the column. It does
 * not test the screen, so VerificaTelaManutencao has to be asked first. The lookup edit's last
 * menu answer is kept in Variaveis().
 */
#include "ui/FiltroInativo.h"

#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/VariaveisComponentes.h"

#include <vector>

namespace {

// ---------------------------------------------------------------- statement tokens

struct TToken
{
  enum TTipo { Palavra, Literal, Identificador, Abre, Fecha, Virgula, Espaco, Outro };
  TTipo eTipo;
  int iIni;
  int iFim; // one past the last character
  // Number of parentheses open around the token. In A ( B ) the four tokens that are not blanks
  // have the depths 0, 0, 1 and 0.
  int iProfundidade;
};

// The dot counts as part of a word, so C.TIPO is one token and a column written C.ORDER is not
// taken for the keyword ORDER.
bool CaractereDePalavra(QChar c)
{
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

std::vector<TToken> Tokens(const QString& s)
{
  std::vector<TToken> l;
  const int n = int(s.size());
  int iProf = 0;
  int i = 0;
  while (i < n) {
    const int iIni = i;
    const QChar c = s[i];
    TToken::TTipo eTipo = TToken::Outro;
    if (c.isSpace()) {
      while (i < n && s[i].isSpace())
        ++i;
      eTipo = TToken::Espaco;
    } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
      while (i < n && s[i] != QLatin1Char('\n'))
        ++i;
      eTipo = TToken::Espaco;
    } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
      const int iFim = int(s.indexOf(QLatin1String("*/"), i + 2));
      i = iFim < 0 ? n : iFim + 2;
      eTipo = TToken::Espaco;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (s[i] == c) {
          // A doubled quote is a quote inside the text: 'A''B' gives one literal of six
          // characters, not two.
          if (i + 1 < n && s[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      eTipo = c == QLatin1Char('\'') ? TToken::Literal : TToken::Identificador;
    } else if (CaractereDePalavra(c)) {
      while (i < n && CaractereDePalavra(s[i]))
        ++i;
      eTipo = TToken::Palavra;
    } else {
      ++i;
      if (c == QLatin1Char('('))
        eTipo = TToken::Abre;
      else if (c == QLatin1Char(')'))
        eTipo = TToken::Fecha;
      else if (c == QLatin1Char(','))
        eTipo = TToken::Virgula;
    }
    // A closing parenthesis lowers the depth before it is stored, an opening one raises it
    // afterwards, so both carry the depth outside the pair. TabelasEntre depends on this to see
    // the opening parenthesis of a derived table at depth 0.
    if (eTipo == TToken::Fecha)
      --iProf;
    l.push_back({eTipo, iIni, i, iProf});
    if (eTipo == TToken::Abre)
      ++iProf;
  }
  return l;
}

// Upper case outside string literals and quoted names; the length never changes.
QString MaiusculasForaDeAspas(const QString& s, const std::vector<TToken>& lTokens)
{
  // Each character is replaced in its place, so tokens cut from the original text still point at
  // the right characters in the result. AplicaFiltroInativo relies on that.
  QString r = s;
  for (const TToken& t : lTokens)
    if (t.eTipo != TToken::Literal && t.eTipo != TToken::Identificador)
      for (int i = t.iIni; i < t.iFim; ++i)
        r[i] = r[i].toUpper();
  return r;
}

QString TextoToken(const QString& s, const TToken& t) { return s.mid(t.iIni, t.iFim - t.iIni); }

bool EhPalavra(const QString& s, const TToken& t, QLatin1String sPalavra)
{
  return t.eTipo == TToken::Palavra && t.iFim - t.iIni == int(sPalavra.size()) &&
         QStringView(s).mid(t.iIni, t.iFim - t.iIni).compare(sPalavra, Qt::CaseInsensitive) == 0;
}

// Index of the first top-level token that is the word, from iDe on; -1 when none.
int PrimeiraPalavra(const QString& s, const std::vector<TToken>& l, QLatin1String sPalavra, int iDe = 0)
{
  for (int i = iDe; i < int(l.size()); ++i)
    if (l[size_t(i)].iProfundidade == 0 && EhPalavra(s, l[size_t(i)], sPalavra))
      return i;
  return -1;
}

bool PalavraReservada(const QString& s, const TToken& t)
{
  static const QLatin1String lReservadas[] = {
      QLatin1String("ON"),      QLatin1String("JOIN"),  QLatin1String("INNER"),  QLatin1String("LEFT"),
      QLatin1String("RIGHT"),   QLatin1String("FULL"),  QLatin1String("OUTER"),  QLatin1String("CROSS"),
      QLatin1String("NATURAL"), QLatin1String("USING"), QLatin1String("UNION"),  QLatin1String("WHERE"),
      QLatin1String("GROUP"),   QLatin1String("ORDER"), QLatin1String("HAVING"), QLatin1String("AS")};
  for (QLatin1String r : lReservadas)
    if (EhPalavra(s, t, r))
      return true;
  return false;
}

QString SemAspas(const QString& sNome)
{
  if (sNome.size() >= 2 && sNome.startsWith(QLatin1Char('"')) && sNome.endsWith(QLatin1Char('"')))
    return sNome.mid(1, sNome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return sNome;
}

// Tables and aliases of the tokens from iDe (just after FROM) up to iAte (exclusive).
QStringList TabelasEntre(const QString& s, const std::vector<TToken>& l, int iDe, int iAte,
                         TVarianteFiltroInativo eVariante)
{
  // After a table name, one more name is taken as its alias; in NoItem names are passed over until
  // a comma, JOIN or UNION starts the next item. For CLIENTE C LEFT JOIN VENDA V ON C.ID = V.ID,
  // LEFT stores CLIENTE;C, JOIN awaits a table, ON stores VENDA;V and the names in the condition
  // are ignored.
  enum TEstado { EsperaTabela, EsperaAlias, NoItem };
  QStringList lTabelas;
  TEstado eEstado = EsperaTabela;
  QString sTabela;
  QString sAlias;
  // Stores the current table, if there is one, and clears both names, so a second call in a row,
  // as with LEFT and then JOIN, adds nothing.
  auto fecha = [&] {
    if (!sTabela.isEmpty())
      lTabelas << sTabela + QLatin1Char(';') + sAlias;
    sTabela.clear();
    sAlias.clear();
  };
  for (int i = iDe; i < iAte; ++i) {
    const TToken& t = l[size_t(i)];
    if (t.eTipo == TToken::Espaco)
      continue;
    if (t.iProfundidade > 0 || t.eTipo == TToken::Fecha) {
      // Inside a derived table or an ON condition's parentheses.
      continue;
    }
    if (t.eTipo == TToken::Abre) {
      if (eEstado == EsperaTabela)
        eEstado = NoItem; // a derived table: no catalogue name
      continue;
    }
    if (t.eTipo == TToken::Virgula) {
      fecha();
      eEstado = EsperaTabela;
      continue;
    }
    // UNION and JOIN are tested before PalavraReservada, which lists them too and would leave the
    // state in NoItem.
    if (EhPalavra(s, t, QLatin1String("UNION"))) {
      fecha();
      if (eVariante == TVarianteFiltroInativo::EditSel)
        break;
      // The select list of the next query is jumped over, since its commas would otherwise be read
      // as separators between tables.
      const int iFrom = PrimeiraPalavra(s, l, QLatin1String("FROM"), i + 1);
      if (iFrom < 0 || iFrom >= iAte)
        break;
      i = iFrom;
      eEstado = EsperaTabela;
      continue;
    }
    if (EhPalavra(s, t, QLatin1String("JOIN"))) {
      fecha();
      eEstado = EsperaTabela;
      continue;
    }
    if (PalavraReservada(s, t)) {
      if (EhPalavra(s, t, QLatin1String("AS")) && eEstado == EsperaAlias)
        continue;
      fecha();
      eEstado = NoItem; // join kind words, or the ON/USING condition up to the next separator
      continue;
    }
    if (t.eTipo == TToken::Palavra || t.eTipo == TToken::Identificador) {
      if (eEstado == EsperaTabela) {
        sTabela = TextoToken(s, t);
        eEstado = EsperaAlias;
      } else if (eEstado == EsperaAlias) {
        sAlias = TextoToken(s, t);
        eEstado = NoItem;
      }
    }
  }
  fecha();
  return lTabelas;
}

bool TemColunaInativo(const QString& sTabela, TSQLConnection* pConexao, const QString& sComandoCatalogo)
{
  TSQLDataSet sds;
  sds.SetSQLConnection(pConexao);
  sds.SetCommandText(sComandoCatalogo);
  sds.Params().ParamByName(QStringLiteral("TABELA")).SetAsString(SemAspas(sTabela));
  sds.Open();
  const bool bTem = !sds.Eof();
  sds.Close();
  return bTem;
}

void ExigeRotaDireta(const QString& sTecnologia, TSQLConnection* pConexao)
{
  if (sTecnologia == TecnologiaRemota)
    throw EDatabaseError(QStringLiteral("Conexão remota não disponível."));
  if (!pConexao)
    throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não informada."));
}

bool ConsultaTipoTela(TSQLConnection* pConexao, int iMenu)
{
  TSQLDataSet sds;
  sds.SetSQLConnection(pConexao);
  sds.SetCommandText(QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = :MENU"));
  sds.Params().ParamByName(QStringLiteral("MENU")).SetAsInteger(iMenu);
  sds.Open();
  const bool bManutencao = !sds.Eof() && sds.Valor(0).toString() == QLatin1String("M");
  sds.Close();
  return bManutencao;
}

} // namespace

bool VerificaTelaManutencao(TSQLConnection* pConexao, const QString& sTecnologia, TVarianteFiltroInativo eVariante)
{
  TVariaveisComponentes& var = Variaveis();
  if (eVariante == TVarianteFiltroInativo::Dialogo) {
    // MOBILE is answered before the connection is checked, so a null connection raises no error
    // for it.
    if (sTecnologia == QLatin1String("MOBILE"))
      return false;
    ExigeRotaDireta(sTecnologia, pConexao);
    return ConsultaTipoTela(pConexao, var.MenuAtual);
  }
  // While the menu number is unchanged the stored answer is returned without looking at the
  // connection, which may then be null.
  if (var.MenuAtual != var.UltimoMenuTestado) {
    ExigeRotaDireta(sTecnologia, pConexao);
    // The answer is stored before the number. If the query throws, neither changes, and the next
    // call for this menu asks again.
    var.UltimoMenuManutencao = ConsultaTipoTela(pConexao, var.MenuAtual);
    var.UltimoMenuTestado = var.MenuAtual;
  }
  return var.UltimoMenuManutencao;
}

QString ComandoColunaInativo(const QString& sBancoDados, TVarianteFiltroInativo eVariante)
{
  if (sBancoDados == QLatin1String("Firebird") || sBancoDados == QLatin1String("DevartInterBase") ||
      (eVariante == TVarianteFiltroInativo::EditSel && sBancoDados == QLatin1String("INTERBASE")))
    return QStringLiteral(" select r.rdb$field_name nome_campo    from rdb$relation_fields r "
                          "  where r.rdb$relation_name = :TABELA and   r.rdb$field_name = 'INATIVO_CONSULTAS'");
  if (sBancoDados == QLatin1String("ORACLE") || sBancoDados == QLatin1String("DevartOracle"))
    return QStringLiteral(" select column_name nome_campo    from user_tab_columns   where table_name = :TABELA"
                          "   and column_name = 'INATIVO_CONSULTAS'");
  if (sBancoDados == QLatin1String("MSSQL") || sBancoDados == QLatin1String("SQLSERVER") ||
      sBancoDados == QLatin1String("DevartSQLServer"))
    return QStringLiteral(
        " select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = :TABELA"
        "   and table_schema = 'dbo'    and column_name = 'INATIVO_CONSULTAS'");
  return QString();
}

QStringList TabelasDoComando(const QString& sComando, TVarianteFiltroInativo eVariante)
{
  const std::vector<TToken> l = Tokens(sComando);
  const int iFrom = PrimeiraPalavra(sComando, l, QLatin1String("FROM"));
  if (iFrom < 0)
    return {};
  // WHERE, GROUP and ORDER are tried in this order and the first one present ends the table list;
  // without them it runs to the end of the statement.
  int iCorte = PrimeiraPalavra(sComando, l, QLatin1String("WHERE"), iFrom);
  if (iCorte < 0)
    iCorte = PrimeiraPalavra(sComando, l, QLatin1String("GROUP"), iFrom);
  if (iCorte < 0)
    iCorte = PrimeiraPalavra(sComando, l, QLatin1String("ORDER"), iFrom);
  if (iCorte < 0)
    iCorte = int(l.size());
  return TabelasEntre(sComando, l, iFrom + 1, iCorte, eVariante);
}

QString AplicaFiltroInativo(const QString& sComando, TSQLConnection* pConexao, const QString& sBancoDados,
                            TVarianteFiltroInativo eVariante)
{
  const std::vector<TToken> l = Tokens(sComando);
  const QString s = MaiusculasForaDeAspas(sComando, l);
  const int n = int(s.size());
  auto posicao = [&](int iToken) { return iToken < 0 ? -1 : l[size_t(iToken)].iIni; };
  const int iTokWhere = PrimeiraPalavra(s, l, QLatin1String("WHERE"));
  const int iGroup = posicao(PrimeiraPalavra(s, l, QLatin1String("GROUP")));
  const int iOrder = posicao(PrimeiraPalavra(s, l, QLatin1String("ORDER")));
  const int iWhere = posicao(iTokWhere);

  // Holds the link to the statement, AND after an existing WHERE or else a new WHERE, and already
  // opens the parenthesis of the first condition. Later conditions bring their own through
  // sJuncao.
  QString sAbertura;
  int iCorte;
  if (iWhere >= 0) {
    sAbertura = QStringLiteral(" AND ( ");
    iCorte = iWhere;
  } else {
    sAbertura = QStringLiteral("WHERE (");
    iCorte = iGroup >= 0 ? iGroup : iOrder >= 0 ? iOrder : n;
  }
  const int iCauda = iGroup >= 0 ? iGroup : iOrder >= 0 ? iOrder : n;
  QString sCabeca = s.left(iCorte);
  // The character before the cut opens the middle part too, as the suite's filter writes it.
  const int iInicioMeio = iCorte < n && iCorte > 0 ? iCorte - 1 : iCorte;
  QString sMeio = s.mid(iInicioMeio, iCauda - iInicioMeio);
  const QString sCauda = s.mid(iCauda);

  // Tables between FROM and the cut.
  const int iTokFrom = PrimeiraPalavra(s, l, QLatin1String("FROM"));
  int iTokCorte = int(l.size());
  for (int i = 0; i < int(l.size()); ++i)
    if (l[size_t(i)].iIni >= iCorte) {
      iTokCorte = i;
      break;
    }
  const QStringList lTabelas =
      iTokFrom >= 0 && iTokFrom < iTokCorte ? TabelasEntre(s, l, iTokFrom + 1, iTokCorte, eVariante) : QStringList();

  QString sBanco = sBancoDados;
  // Without a connection the dialog ends up with an empty kind here, which leads to an empty
  // catalogue question and a statement without the filter instead of an error.
  if (sBanco.isEmpty())
    sBanco = eVariante == TVarianteFiltroInativo::Dialogo ? (pConexao ? pConexao->DriverName : QString())
                                                          : Variaveis().BancoDadosPadrao;
  const QString sCatalogo = ComandoColunaInativo(sBanco, eVariante);
  const QString sJuncao =
      eVariante == TVarianteFiltroInativo::Dialogo ? QStringLiteral(" AND (") : QStringLiteral(" AND ( ");
  bool bPrimeira = true;
  for (const QString& sEntrada : lTabelas) {
    const QString sTabela = sEntrada.section(QLatin1Char(';'), 0, 0).trimmed();
    const QString sAlias = sEntrada.section(QLatin1Char(';'), 1).trimmed();
    if (sTabela.isEmpty() || sCatalogo.isEmpty())
      continue;
    if (!pConexao)
      throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não informada."));
    if (!TemColunaInativo(sTabela, pConexao, sCatalogo))
      continue;
    if (!bPrimeira)
      sAbertura += sJuncao;
    bPrimeira = false;
    // A null flag is read as N, so the row stays. The alias is used when there is one, because SQL
    // does not accept the table's own name as a qualifier once it has an alias.
    sAbertura += QStringLiteral("coalesce(") + (sAlias.isEmpty() ? sTabela : sAlias) +
                 QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
  }
  // Both openings are 7 characters long and a single condition adds far more than 3, so a length
  // of up to 10 means that no condition was added. What is returned then is the upper-cased
  // statement, not the text as received.
  if (sAbertura.size() <= 10)
    return sCabeca + sMeio + sCauda;
  // A filter added at the very end must not touch the last word.
  if (iCorte >= n && !sCabeca.isEmpty() && !sCabeca.back().isSpace())
    sCabeca += QLatin1Char(' ');

  if (iWhere >= 0) {
    // A condition with a top-level OR is closed in parentheses, so the filter applies to all of it.
    const int iDepoisWhere = l[size_t(iTokWhere)].iFim;
    bool bTemOr = false;
    // Only depth 0 counts, as an OR inside parentheses is already grouped. AND binds tighter than
    // OR, so A = 1 OR B = 2 followed by the filter would filter only the second half.
    for (int i = iTokWhere + 1; i < int(l.size()) && l[size_t(i)].iIni < iCauda; ++i)
      bTemOr = bTemOr || (l[size_t(i)].iProfundidade == 0 && EhPalavra(s, l[size_t(i)], QLatin1String("OR")));
    if (bTemOr) {
      // sMeio begins at iInicioMeio, so positions in the statement are shifted by it: with WHERE
      // at 30 the middle starts at 29, the word ends at 35 and iRel is 6, the length of one blank
      // plus WHERE. Blanks after the condition stay outside the new parenthesis.
      const int iRel = iDepoisWhere - iInicioMeio;
      QString sCondicao = sMeio.mid(iRel);
      int iFimCondicao = int(sCondicao.size());
      while (iFimCondicao > 0 && sCondicao[iFimCondicao - 1].isSpace())
        --iFimCondicao;
      sMeio = sMeio.left(iRel) + QStringLiteral(" (") + sCondicao.left(iFimCondicao).trimmed() + QLatin1Char(')') +
              sCondicao.mid(iFimCondicao);
    }
  }
  return sCabeca + sMeio + sAbertura + sCauda;
}
