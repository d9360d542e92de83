#pragma once
// Before-open rewrite of SQL datasets: the connection's server half and the general-functions
// modules use it (each with its own rule, below). On SQL Server the
// non-empty parameter values are written into the command text, each behind the marker
// "/*NAME*/" as a quoted text (its quotes doubled), before the text is converted to the SQL
// Server dialect; on the other database kinds the parameters stay parameters and only the
// conversion runs.
//
// A reference is written when ":NAME" (any case) is followed by a character no name holds (a
// blank, ")", the "," of a list ":TRANSACAO1, :TRANSACAO2", a line end). A text that was
// written before (it holds no ":" any more) gets the value behind each marker refreshed. The
// text is rewritten in one pass: quoted literals and comments (the markers among them) are
// copied as they stand, so a value already written is never searched for references or markers,
// whatever it holds.

#include <QString>

#include <utility>
#include <vector>

class TSQLDataSet;

struct TRegraParametrosNoTexto
{
  QString sBancoDados;
  int iRevenda = 1;
  // Values are written only when the text holds a nested query (after the first "SELECT"
  // another one that does not start right behind it), and the text is converted only when a
  // value was written or the dataset has no parameters.
  bool bSoComSubSelect = false;
  // The converted text loses its leading and trailing blanks (the connection's server half).
  bool bApara = false;
};

void EscreveParametrosNoTexto(TSQLDataSet* DataSet, const TRegraParametrosNoTexto& regra);

// The parameters' values (name, value) written into a text prepared by the rewrite (line feeds
// already blanks, one blank appended); empty values are not written. False when every value is
// empty.
bool EscreveParametrosNoTexto(QString& sTexto, const std::vector<std::pair<QString, QString>>& lParametros);
