// Closing on a stop signal from the system: nobody is there to answer a question.
#include "CDXP.h"

void CDXP::CloseWithoutQuestions()
{
    // Whatever the lock or the output: a log-out or a service stop cannot be refused, and
    // the unit keeps its state as it is, as on a pulled cable.
    DisconnectNow();
    if (m_settingsLoaded)
        ExchangeSettings(false, nullptr);
}
