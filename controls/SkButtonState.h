// The state machine values shared by the skinned buttons.
#ifndef RESTAVIO_SK_BUTTON_STATE_H
#define RESTAVIO_SK_BUTTON_STATE_H

// Do not renumber: the values are part of the buttons' documented behaviour (5 is unused).
enum ButtonState {
    ButtonNormal = 0,
    ButtonCurrent = 1,  // mouse over
    ButtonPressed = 2,
    ButtonReleased = 3,  // released after a press: the click
    ButtonLeft = 4,      // mouse left while enabled
    ButtonDisabled = 6
};

#endif
