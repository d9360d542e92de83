#pragma once
// Runs a part of a test with the process in a given time zone (the TZ variable), and puts the
// zone the process had back at the end of the scope.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class TFusoDoProcesso
{
public:
  explicit TFusoDoProcesso(const char* sFuso) : baAntes(qgetenv("TZ")), bTinhaFuso(qEnvironmentVariableIsSet("TZ"))
  {
    qputenv("TZ", sFuso);
    tzset();
  }
  ~TFusoDoProcesso()
  {
    if (bTinhaFuso)
      qputenv("TZ", baAntes);
    else
      qunsetenv("TZ");
    tzset();
  }
  TFusoDoProcesso(const TFusoDoProcesso&) = delete;
  TFusoDoProcesso& operator=(const TFusoDoProcesso&) = delete;

private:
  QByteArray baAntes;
  bool bTinhaFuso;
};
